#pragma once
// Installs the Qt windows of the register dialogs as the views that plain
// code runs them through (registers/dialog_views.h): the filter, sort-order,
// address, date and club dialogs, and the pick dialog with its busy hook.
// The program calls it once after InstallKit(); a window test that opens
// these dialogs from plain code calls it too.
void InstallRegisterDialogViews();
