// The one reset of everything the engine thread owns, for tests and for a front end that starts
// over: the engine's records and the adapter layer, the progress state and the scan trace, the
// branding profile (at its defaults), the database (empty, the start sort settings) and the vendor
// list, the page models, and the platform services (notice, clock and timer service back to the
// process's own, the default tick loop emptied).
#pragma once

namespace qs {

void ResetProcessState();

}  // namespace qs
