/*
 * Supplies Swedish words for Qt's own dialogs from two constant tables, one for standard buttons
 * and one for other labels. The button table is read in two ways: SwedishButtonText searches it by
 * button, and the translator built here answers Qt's lookups by context and English text from a
 * hash filled from both tables. InstallSwedishQtTexts puts that translator on top of Qt's own
 * catalogue. Qt asks the translator installed last first and goes on to the next when it gets a
 * null string, so the order of installation decides which word wins.
 */
#include "base/ui/swedish_qt.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>


namespace {

// One row serves both lookups, so a button has the same Swedish word whether Qt asks for it
// through the translator or the program asks through SwedishButtonText.
struct ButtonWord {
    QDialogButtonBox::StandardButton button;
    // Must match Qt's source text character for character, with the ampersand where Qt has it, as
    // in "N&o to All". With a mismatch the translator finds nothing, while SwedishButtonText still
    // works, since it never reads this field.
    const char* english;  // Qt's own text, looked up under "QPlatformTheme"
    const char* swedish;
};

// No mnemonics: the words read as on the message boxes.
constexpr ButtonWord Buttons[] = {
    {QDialogButtonBox::Ok, "OK", "OK"},
    {QDialogButtonBox::Save, "Save", "Spara"},
    {QDialogButtonBox::SaveAll, "Save All", "Spara alla"},
    {QDialogButtonBox::Open, "Open", "Öppna"},
    {QDialogButtonBox::Yes, "&Yes", "Ja"},
    {QDialogButtonBox::YesToAll, "Yes to &All", "Ja till alla"},
    {QDialogButtonBox::No, "&No", "Nej"},
    {QDialogButtonBox::NoToAll, "N&o to All", "Nej till alla"},
    {QDialogButtonBox::Abort, "Abort", "Avbryt"},
    {QDialogButtonBox::Retry, "Retry", "Försök igen"},
    {QDialogButtonBox::Ignore, "Ignore", "Ignorera"},
    {QDialogButtonBox::Close, "Close", "Stäng"},
    {QDialogButtonBox::Cancel, "Cancel", "Avbryt"},
    {QDialogButtonBox::Discard, "Discard", "Släng"},
    {QDialogButtonBox::Help, "Help", "Hjälp"},
    {QDialogButtonBox::Apply, "Apply", "Verkställ"},
    {QDialogButtonBox::Reset, "Reset", "Återställ"},
    {QDialogButtonBox::RestoreDefaults, "Restore Defaults", "Återställ standard"},
};

// A row is found only by an exact match of context and English text, so the trailing blank of
// "Show " and the line break in the page number message are part of the key. Placeholders such as
// %1 must be kept in the Swedish text, because Qt fills them in after the lookup.
struct Word {
    const char* context;
    const char* english;
    const char* swedish;
};

// What the old catalogue lacks of the dialogs the program opens.
constexpr Word Words[] = {
    // the file dialog
    {"QFileDialog", "Look in:", "Leta i:"},
    {"QFileDialog", "Go back", "Bakåt"},
    {"QFileDialog", "Go forward", "Framåt"},
    {"QFileDialog", "Go to the parent directory", "Till överordnad mapp"},
    {"QFileDialog", "Create a New Folder", "Skapa en ny mapp"},
    {"QFileDialog", "Change to list view mode", "Visa som lista"},
    {"QFileDialog", "Change to detail view mode", "Visa detaljer"},
    {"QFileDialog", "Sidebar", "Sidopanel"},
    {"QFileDialog", "List of places and bookmarks", "Platser och bokmärken"},
    {"QFileDialog", "Files", "Filer"},
    {"QFileDialog", "&New Folder", "&Ny mapp"},
    {"QFileDialog", "Show ", "Visa "},
    {"QFileDialog", "&Choose", "&Välj"},
    {"QFileDialog", "Recent Places", "Senaste platser"},
    {"QFileDialog", "Confirm Delete", "Bekräfta borttagning"},
    {"QFileDialog", "Are you sure you want to delete '%1'?", "Vill du verkligen ta bort \"%1\"?"},
    {"QFileSystemModel", "Computer", "Dator"},
    {"QFileSystemModel", "Invalid filename", "Ogiltigt filnamn"},
    {"QFileSystemModel",
     "<b>The name \"%1\" cannot be used.</b><p>Try using another name, with fewer characters or no punctuation marks.",
     "<b>Namnet \"%1\" kan inte användas.</b><p>Försök med ett annat namn, med färre tecken eller utan skiljetecken."},
    {"QAbstractFileIconProvider", "Drive", "Enhet"},
    {"QAbstractFileIconProvider", "Folder", "Mapp"},
    {"QAbstractFileIconProvider", "File", "Fil"},
    {"QAbstractFileIconProvider", "%1 File", "%1-fil"},
    // the print dialog
    {"QPrintDialog", "All Pages", "Alla sidor"},
    {"QPrintDialog", "Odd Pages", "Udda sidor"},
    {"QPrintDialog", "Even Pages", "Jämna sidor"},
    {"QPrintDialog", "&Options >>", "&Alternativ >>"},
    {"QPrintDialog", "&Options <<", "&Alternativ <<"},
    {"QPrintDialog", "&Print", "&Skriv ut"},
    {"QPrintDialog", "Print to File (PDF)", "Skriv till fil (PDF)"},
    {"QPrintDialog", "Local file", "Lokal fil"},
    {"QPrintDialog", "Write PDF file", "Skriv en PDF-fil"},
    {"QPrintDialog", "Print current page", "Skriv ut aktuell sida"},
    {"QPrintDialog", "Print selection", "Skriv ut markeringen"},
    {"QPrintDialog", "Invalid Pages Definition", "Ogiltigt sidurval"},
    {"QPrintDialog", "%1 is not a valid page number.\nPlease choose pages in the valid range: %2.",
     "%1 är inget giltigt sidnummer.\nVälj sidor i intervallet %2."},
    {"QPrintDialog", "The 'From' value cannot be greater than the 'To' value.",
     "Värdet \"från\" kan inte vara större än värdet \"till\"."},
    {"QPrintDialog", "File exists", "Filen finns"},
    {"QPrintDialog", "Options", "Alternativ"},
    {"QPrintDialog", "Automatic", "Automatiskt"},
    {"QPrintDialog", "Custom", "Anpassad"},
    {"QPrintWidget", "&Name:", "&Namn:"},
    {"QPrintWidget", "P&roperties", "&Egenskaper"},
    {"QPrintWidget", "Location:", "Plats:"},
    {"QPrintWidget", "Preview", "Förhandsgranska"},
    {"QPrintWidget", "Type:", "Typ:"},
    {"QPrintWidget", "Output &file:", "Utskrifts&fil:"},
    {"QPrintSettingsOutput", "Pages", "Sidor"},
    {"QPrintSettingsOutput",
     "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. "
     "E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     "Ange sidor eller intervall med komma emellan. Ett intervall är två tal med bindestreck emellan, "
     "t.ex. 3,5-7,9 skriver ut sidorna 3, 5, 6, 7 och 9."},
    {"QPrintSettingsOutput", "Current Page", "Aktuell sida"},
    {"QPrintSettingsOutput", "Page Set:", "Sidurval:"},
    {"QPrintSettingsOutput", "Output Settings", "Utskriftsinställningar"},
    {"QPrintSettingsOutput", "Copies:", "Kopior:"},
    {"QPrintSettingsOutput", "Reverse", "Omvänd ordning"},
    {"QPrintSettingsOutput", "Color Mode", "Färgläge"},
    {"QPrintSettingsOutput", "Color", "Färg"},
    {"QPrintSettingsOutput", "Grayscale", "Gråskala"},
    {"QPrintSettingsOutput", "Double Sided Printing", "Dubbelsidig utskrift"},
    {"QPrintSettingsOutput", "Off", "Av"},
    {"QPrintSettingsOutput", "Long side binding", "Bindning längs långsidan"},
    {"QPrintSettingsOutput", "Short side binding", "Bindning längs kortsidan"},
    {"QPrintSettingsOutput", "Options", "Alternativ"},
    {"QPrintPropertiesDialog", "Printer Properties", "Skrivarens egenskaper"},
    {"QPrintPropertiesDialog", "Job Options", "Utskriftsalternativ"},
    {"QPrintPropertiesDialog", "Page", "Sida"},
    {"QPrintPropertiesDialog", "Advanced", "Avancerat"},
    {"QPageSetupWidget", "Paper", "Papper"},
    {"QPageSetupWidget", "Orientation", "Orientering"},
    {"QPageSetupWidget", "Margins", "Marginaler"},
    {"QPageSetupWidget", "Width:", "Bredd:"},
    {"QPageSetupWidget", "Height:", "Höjd:"},
    {"QPageSetupWidget", "Reverse landscape", "Omvänt liggande"},
    {"QPageSetupWidget", "Reverse portrait", "Omvänt stående"},
    {"QPageSetupWidget", "Page Layout", "Sidlayout"},
    {"QPageSetupWidget", "Page order:", "Sidordning:"},
    {"QPageSetupWidget", "Pages per sheet:", "Sidor per ark:"},
    {"QPageSetupWidget", "Centimeters (cm)", "Centimeter (cm)"},
    {"QPageSetupWidget", "Millimeters (mm)", "Millimeter (mm)"},
    {"QPageSetupWidget", "Inches (in)", "Tum (in)"},
    {"QPageSetupWidget", "Points (pt)", "Punkter (pt)"},
    {"QPageSetupWidget", "Custom", "Anpassad"},
    {"QPageSetupWidget", "top margin", "övre marginal"},
    {"QPageSetupWidget", "left margin", "vänster marginal"},
    {"QPageSetupWidget", "right margin", "höger marginal"},
    {"QPageSetupWidget", "bottom margin", "nedre marginal"},
    {"QPageSize", "Custom", "Anpassad"},
    // the font dialog of the print settings
    {"QFontDialog", "Font", "Typsnitt"},
    {"QFontDatabase", "Normal", "Normal"},
    {"QFontDatabase", "Bold", "Fet"},
    {"QFontDatabase", "Demi Bold", "Halvfet"},
    {"QFontDatabase", "Light", "Tunn"},
    {"QFontDatabase", "Black", "Extrafet"},
    {"QFontDatabase", "Italic", "Kursiv"},
    {"QFontDatabase", "Oblique", "Lutande"},
    {"QFontDatabase", "Any", "Alla"},
    {"QFontDatabase", "Latin", "Latinsk"},
    {"QFontDatabase", "Greek", "Grekisk"},
    {"QFontDatabase", "Cyrillic", "Kyrillisk"},
    {"QFontDatabase", "Symbol", "Symboler"},
};

// Joins context and text into one hash key. The separator byte occurs in neither part, so
// different pairs cannot run together: without it "ab" with "c" and "a" with "bc" would give the
// same key. The context has to be in the key because texts such as "Custom" and "Options" occur
// under several.
QByteArray Key(const char* context, const char* english) {
    return QByteArray(context) + '\x04' + QByteArray(english);
}

// Answers only what it knows; everything else goes on to the other
// catalogues (an empty answer means "not here").
class SwedishQtTexts : public QTranslator {
public:
    explicit SwedishQtTexts(QObject* parent) : QTranslator(parent) {
        // The button rows carry no context of their own and are all filed under the one Qt uses
        // for standard buttons. Inserting a key that is already there replaces its value, so of
        // two rows with the same context and English text the later one wins without notice.
        for (const ButtonWord& b : Buttons) words_.insert(Key("QPlatformTheme", b.english), QString::fromUtf8(b.swedish));
        for (const Word& w : Words) words_.insert(Key(w.context, w.english), QString::fromUtf8(w.swedish));
    }
    // The two unnamed parameters, the disambiguation and the count for plural forms, are ignored:
    // a context and text get the same answer whatever Qt passes there. A text that needs separate
    // singular and plural words cannot be served by these tables.
    QString translate(const char* context, const char* sourceText, const char*, int) const override {
        if (!context || !sourceText) return QString();
        // For an unknown key value() gives a default-constructed QString, which is null; that is
        // what makes Qt ask the next translator. A row with the same word in both languages, like
        // "OK", still counts as an answer and ends the search.
        return words_.value(Key(context, sourceText));
    }
    // A QTranslator that has loaded no file reports itself as empty, and Qt sends no language
    // change event when an empty one is installed. The texts here come from the hash instead, so
    // the base class's answer would be wrong.
    bool isEmpty() const override { return false; }

private:
    // Filled in the constructor and only read afterwards.
    QHash<QByteArray, QString> words_;
};

} // namespace

// Searches the table in order and returns a null string for a button without a row, such as
// NoButton. The words are not unique: Abort and Cancel both give "Avbryt", so a button cannot be
// told from its word.
QString SwedishButtonText(QDialogButtonBox::StandardButton button) {
    for (const ButtonWord& b : Buttons)
        if (b.button == button) return QString::fromUtf8(b.swedish);
    return QString();
}

void InstallSwedishQtTexts() {
    static bool installed = false;
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is nothing to install into. The flag is still unset at
    // that point, so a call made too early does not block a later one.
    if (installed || !app) return;
    installed = true;
    // Qt's catalogue first, when the translations are installed; ours after
    // it, so it is asked first.
    auto* qtSwedish = new QTranslator(app);
    // The locale is turned into a file name suffix, and load() falls back from the longer form to
    // the shorter: qt_sv_SE first, then qt_sv. The translator is a child of the application, so
    // once installed it lives until the application ends; one that loaded nothing is deleted at
    // once.
    if (qtSwedish->load(QLocale(QLocale::Swedish, QLocale::Sweden), QStringLiteral("qt"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtSwedish);
    else
        delete qtSwedish;
    // Installed whether or not Qt's catalogue was found, so the texts in the tables are Swedish
    // even without it.
    QCoreApplication::installTranslator(new SwedishQtTexts(app));
}
