// The Main page's work that does not depend on a window: its initialisation, the scan action and
// the refresh routine the scan cycle calls. A front end observes the refresh to redraw (the GUI)
// or print (the CLI).
#pragma once

#include "engine/model/records.h"

namespace qs {

// The refresh routine handed to StartMonitoring: status texts, entries for new devices, adapter
// change detection (with the "Problem Occurred" message when the selected local device went),
// device list synchronisation; at the end of a cycle the database is saved when anything it keeps
// changed (SaveDatabaseIfChanged); then the observer.
void RefreshMainPage(int phase);

// Called at the end of every RefreshMainPage with its phase; empty for none.
void SetRefreshObserver(RefreshRoutine observer);

// The "Scan" action: one full cycle requested, the engine restarted, the lists rebuilt. Returns
// whether a local device answered; when none did, the user is told, the adapters are closed and
// the labels show that nothing is connected.
bool StartScan();

// The page becomes active: the scan timer starts anew, and with autoScan off a scan runs.
void ActivateMainPage();
// The page is left: the database is saved (with the list's layout and sort settings).
void LeaveMainPage();

// The page's initialisation: the device list connected to the engine, vendor list, quality
// table, both lists, database, engine start, scanning gate from autoScan, a scan when autoScan is
// off, the adapter selection and a first refresh.
void InitialiseMainPage();

// Program-start state of the Main page model: lists and selection, labels, shadow, sort toggles,
// quality table, current entry and rename token, no refresh observer.
void ResetMainPageModel();

}  // namespace qs
