/*
 * Ties each dialog's model type to the function that shows its Qt window, so that plain code can
 * open the dialog knowing only the model.
 */
#include "registers/ui/dialog_views_qt.h"

#include "base/ui/kit.h"
#include "registers/dialog_views.h"
#include "registers/ui/address_dialog_view.h"
#include "registers/ui/club_dialog_view.h"
#include "registers/ui/date_dialog_view.h"
#include "registers/ui/entries_grid_view.h"
#include "registers/ui/filter_dialog_view.h"
#include "registers/ui/pick_view.h"
#include "registers/ui/sort_order_dialog_view.h"

namespace {
template <class Model>
void Install(bool (*show)(QWidget*, Model&)) {
    // show is captured by value, since the stored view is called after Install() has returned;
    // WidgetOf() turns the plain handle into the owner widget.
    SetDialogView<Model>([show](WindowHandle owner, Model& model) { return show(WidgetOf(owner), model); });
}
} // namespace

void InstallRegisterDialogViews() {
    Install<FilterDialogModel>(&ShowFilterDialog);
    Install<SortOrderModel>(&ShowSortOrderDialog);
    Install<AdressDialogModel>(&ShowAdressDialog);
    Install<DatePickModel>(&ShowDatePickDialog);
    Install<ClubDialogController>(&ShowClubDialog);
    InstallPickViews();
    InstallEntriesViews();
}
