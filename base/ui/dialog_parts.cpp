#include "base/ui/dialog_parts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QStatusBar>

#include "base/codepage.h"
#include "base/ui/kit.h"
#include "base/ui/swedish_qt.h"

QDialogButtonBox* OkCancelButtons(QDialog* dialog, bool okAccepts) {
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton(SwedishButtonText(QDialogButtonBox::Ok), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(SwedishButtonText(QDialogButtonBox::Cancel), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    if (okAccepts) QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QPushButton* NamedButton(QWidget* parent, const char* name, const char* text, const char* hint) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    if (hint) SetHint(b, Utf8ToAnsi(hint));
    return b;
}

QStatusBar* DialogStatusBar(QDialog* dialog) {
    auto* bar = new QStatusBar(dialog);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    AttachStatusBar(dialog, bar);
    return bar;
}
