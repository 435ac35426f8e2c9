/*
 * Turns an address record into memo text and back, and runs the editor on a working copy, so that
 * the caller's address changes only when the view reports OK.
 */
#include "registers/address_dialog.h"

#include <cstring>

#include "registers/dialog_views.h"
#include "registers/text_lines.h"

std::string AdressMemoText(const TAdress& adress) {
    std::vector<std::string> lines;
    for (const Strng22& line : adress) lines.push_back(line.str());
    return JoinTextLines(lines, 3);
}

TAdress AdressFromMemo(std::string_view text) {
    TAdress adress;
    std::memset(&adress, 0, sizeof adress);
    const std::vector<std::string> lines = SplitTextLines(text, 3, 5);
    // The record's lines count from 1 and the vector's from 0; lines the text lacks keep the zeros
    // set above.
    for (std::size_t i = 0; i < lines.size(); ++i) adress[static_cast<int>(i) + 1] = lines[i];
    return adress;
}

bool EditAdress(WindowHandle owner, TAdress& adress, const DialogViewShow<AdressDialogModel>& view) {
    AdressDialogModel model{adress};
    const bool ok = view && view(owner, model);
    if (ok) adress = model.adress;
    return ok;
}

bool EditAdress(WindowHandle owner, TAdress& adress) {
    return EditAdress(owner, adress, DialogView<AdressDialogModel>::installed());
}
