// The engine side of the desktop program, run on the engine thread: what the Main page's
// initialisation needs installed before it runs, and the last request before the thread ends.
#pragma once

namespace qs {

class EngineHost;

// Installs the engine's list view, records the link history and
// publishes a snapshot after every refresh of the Main page, and initialises the Main page; tells
// the user when real adapters lack the permissions raw frames need.
void OpenEngine(EngineHost& host);

// Saves the database, stops the engine and the history recorder, and ends the engine thread.
void CloseEngine(EngineHost& host);

}  // namespace qs
