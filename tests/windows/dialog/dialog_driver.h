#pragma once
// Drives the configuration dialog as a user would, by its controls' ids:
// the dialog runs modally on the test's thread while a second thread
// finds its frame and sends the controls their messages.

#include <windows.h>

#include <functional>

#include "dialog/dialog_owner.h"

namespace wavenel::test {

// Runs the dialog on page (owner may be null) while script drives its
// frame; if the script leaves it open, it is cancelled. The dialog's result.
int runDriven(int page, const std::function<void(HWND frame)>& script, DialogOwner* owner = nullptr);

// A control of the frame (templateId 0) or of the page of templateId.
HWND dialogControl(HWND frame, int templateId, int id);
// A click on a button.
void click(HWND button);
// The user picks the tab at index.
void chooseTab(HWND frame, int tab);
// The user selects the item at row of a list view.
void selectListItem(HWND list, int row);

}  // namespace wavenel::test
