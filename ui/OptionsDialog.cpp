/*
 * Builds a modal form from the object's public fields and writes the controls back to those fields
 * when OK is clicked; Cancel writes nothing back. ShowModal creates the window and fills the
 * controls, Layout measures their texts and places them, and the modal loop then runs until a
 * handler hides the window. The caption functions serve both steps, so that the text measured is
 * the text shown. A set m_window also marks the dialog as open. The fields must be filled before
 * ShowModal, as the open controls do not follow later changes.
 */
#include "ui/OptionsDialog.h"

#include <algorithm>
#include <cmath>

#include "engine/AsciiText.h"
#include "engine/DateTime.h"
#include "engine/LanguageForms.h"
#include "engine/Notices.h"
#include "engine/ScopeExit.h"
#include "engine/Translation.h"
#include "ui/AccessibleName.h"
#include "ui/DpiScale.h"
#include "ui/RowLayout.h"

namespace pelivar {

namespace {

const char* CurrenciesText()
{
    return Tr("Currencies:");
}

const char* TimeText()
{
    return Tr("Refresh schedule (daily):");
}

const char* NotifyOffText()
{
    return Tr("Tell me nothing until I click");
}

const char* NotifyOnText()
{
    return Tr("Tell me when the bank publishes the new rates");
}

const char* AlertsText()
{
    return Tr("Alerts:");
}

const char* AlertsNoteText()
{
    return Tr("For example: EUR > 5.10; USD < 4.30");
}

const char* TopBarText()
{
    return Tr("Show in the top bar:");
}

const char* TopBarNoteText()
{
    return Tr("Only GNOME's AppIndicator extension shows it.");
}

const char* TopBarNoneText()
{
    return Tr("nothing");
}

// The chosen currencies, each once, as the top bar's choice lists them.
std::vector<std::string> CurrencyCodes(const std::string& currencies)
{
    // Splits at whatever is not a letter, without checking a code's length: "eur, usd,EUR" gives
    // EUR and USD, in the order first met.
    std::vector<std::string> codes;
    std::string code;
    for (std::size_t i = 0; i <= currencies.size(); ++i) {
        // One step past the end reads as a comma, so that the last code is closed like those
        // before it; without it "EUR,USD" would lose USD.
        const char c = i < currencies.size() ? UpperAscii(currencies[i]) : ',';
        if (c >= 'A' && c <= 'Z') {
            code += c;
            continue;
        }
        // Two separators in a row leave the code empty, and nothing is added for them.
        if (!code.empty() && std::find(codes.begin(), codes.end(), code) == codes.end())
            codes.push_back(code);
        code.clear();
    }
    return codes;
}

// The thresholds as a person reads and types them: "EUR > 5,10; USD < 4,30" in Romanian.
std::string ThresholdsForPerson(const std::string& setting)
{
    // Rebuilt from the parsed thresholds, so a part that ParseThresholds does not return is not
    // shown either. No threshold gives an empty text.
    std::string text;
    for (const Threshold& threshold : ParseThresholds(setting))
        text += (text.empty() ? "" : "; ") + threshold.currency + (threshold.above ? " > " : " < ") +
                RateText(threshold.value);
    return text;
}

// Width and height are compared separately: a written 129 by 21 and a need of 90 by 30 give 129 by
// 30.
Size AtLeast(Size written, Size needs)
{
    return {std::max(written.width, needs.width), std::max(written.height, needs.height)};
}

// The first pixel past the rectangle: left 8 and width 281 give 289.
int Right(const Rect& r)
{
    return r.left + r.width;
}

int Bottom(const Rect& r)
{
    return r.top + r.height;
}

}  // namespace

// Lives in ShowModal's frame for one opening of the dialog. The click handlers refer to it there,
// so it must last until the modal loop has ended.
struct OptionsDialog::Controls {
    std::unique_ptr<FormFrame> bevel;
    std::unique_ptr<Label> currenciesLabel;
    std::unique_ptr<FormEdit> currencies;
    std::unique_ptr<Label> timeLabel;
    std::unique_ptr<FormTimeField> time;
    std::unique_ptr<FormChoice> notify;
    std::unique_ptr<Label> alertsLabel;
    std::unique_ptr<FormEdit> alerts;
    std::unique_ptr<Label> alertsNote;
    std::unique_ptr<Label> topBarLabel;
    std::unique_ptr<FormChoice> topBar;
    std::unique_ptr<Label> topBarNote;
    // The rows of topBar by index, with "nothing" at 0; the OK handler turns the chosen row back
    // into a code through it.
    std::vector<std::string> topBarItems;
    std::unique_ptr<FormButton> ok;
    std::unique_ptr<FormButton> cancel;
};

OptionsDialog::OptionsDialog(Toolkit& toolkit) : m_toolkit(toolkit) {}

OptionsDialog::~OptionsDialog() = default;

void OptionsDialog::SetTime(double dateTime)
{
    // The whole part is the date and stays; only the fraction is replaced. 45000.25 given a time
    // of day of 0.5 becomes 45000.5.
    refreshTime = std::floor(refreshTime) + TimeOfDay(dateTime);
}

ModalResult OptionsDialog::ShowModal()
{
    // The first call is still in its modal loop and will return the real result. Cancel here keeps
    // the second caller from storing anything.
    if (m_window) {
        m_window->Show();
        return ModalResult::Cancel;
    }
    m_window = m_toolkit.CreateFormWindow();
    // Declared before the controls, so it runs after they are destroyed: the controls go first,
    // then the window, also when something below throws. The reset is what lets the next call
    // build a new window.
    const ScopeExit closed([this] { m_window.reset(); });
    m_window->SetTitle(Tr("Options"));
    // Made in the order Tab goes through them; the bevel first, drawn under the rows it holds.
    Controls controls;
    controls.bevel = m_window->CreateFrame(FrameStyle::Bevel);
    controls.currenciesLabel = m_window->CreateLabel();
    controls.currenciesLabel->SetCaption(CurrenciesText());
    controls.currencies = m_window->CreateEdit();
    controls.currencies->SetText(currencies);
    controls.currencies->SetAccessibleName(NameFromLabel(CurrenciesText()));
    controls.timeLabel = m_window->CreateLabel();
    controls.timeLabel->SetCaption(TimeText());
    controls.time = m_window->CreateTimeField();
    controls.time->SetTime(TimeOfDay(refreshTime));
    controls.time->SetAccessibleName(NameFromLabel(TimeText()));
    controls.notify = m_window->CreateChoice();
    // The order carries the meaning: row 0 is off and row 1 is on, both for Choose here and for
    // the test in the OK handler.
    controls.notify->SetItems({NotifyOffText(), NotifyOnText()});
    controls.notify->Choose(notify ? 1 : 0);
    // No label stands before this choice, so its name is given directly.
    controls.notify->SetAccessibleName(Tr("Notices"));
    controls.alertsLabel = m_window->CreateLabel();
    controls.alertsLabel->SetCaption(AlertsText());
    controls.alerts = m_window->CreateEdit();
    controls.alerts->SetText(ThresholdsForPerson(thresholds));
    controls.alerts->SetAccessibleName(NameFromLabel(AlertsText()));
    controls.alertsNote = m_window->CreateLabel();
    controls.alertsNote->SetCaption(AlertsNoteText());
    controls.topBarLabel = m_window->CreateLabel();
    controls.topBarLabel->SetCaption(TopBarText());
    controls.topBar = m_window->CreateChoice();
    // The chosen currencies, and the one shown now even when it is no longer among them.
    controls.topBarItems = CurrencyCodes(currencies);
    if (!topBarCurrency.empty() && std::find(controls.topBarItems.begin(), controls.topBarItems.end(),
                                             topBarCurrency) == controls.topBarItems.end())
        controls.topBarItems.push_back(topBarCurrency);
    controls.topBarItems.insert(controls.topBarItems.begin(), TopBarNoneText());
    controls.topBar->SetItems(controls.topBarItems);
    // The search skips row 0, so the translated "nothing" is never taken for a code, but the index
    // counts from it: in nothing, EUR, USD the code USD is row 2.
    const auto shown = std::find(controls.topBarItems.begin() + 1, controls.topBarItems.end(), topBarCurrency);
    controls.topBar->Choose(topBarCurrency.empty() || shown == controls.topBarItems.end()
                                ? 0
                                : static_cast<int>(shown - controls.topBarItems.begin()));
    controls.topBar->SetAccessibleName(NameFromLabel(TopBarText()));
    controls.topBarNote = m_window->CreateLabel();
    controls.topBarNote->SetCaption(TopBarNoteText());
    controls.ok = m_window->CreateButton();
    controls.ok->SetText(Tr("OK"));
    controls.cancel = m_window->CreateButton();
    controls.cancel->SetText(Tr("Cancel"));
    m_window->SetDefaultButton(*controls.ok);
    m_window->SetCancelButton(*controls.cancel);
    // Needs topBarItems filled, as the choice is sized for its widest item.
    Layout(controls);

    // Set by the OK handler alone, so a dialog closed in another way returns Cancel.
    bool ok = false;
    controls.ok->SetOnClick([&] {
        ok = true;
        currencies = controls.currencies->Text();
        SetTime(controls.time->Time());
        notify = controls.notify->Chosen() == 1;
        // Parsed and written again, so that the field holds the setting's form and not the
        // person's: "EUR > 5.10" is kept as "EUR>5.10".
        thresholds = ThresholdsText(ParseThresholds(controls.alerts->Text()));
        // The row belongs to the list made at opening; currencies typed since then do not change
        // it. Row 0 gives the empty string, which stands for none.
        const int chosen = controls.topBar->Chosen();
        topBarCurrency = chosen > 0 ? controls.topBarItems[static_cast<std::size_t>(chosen)] : std::string();
        // Only hidden here, as the handler running belongs to one of the window's own buttons; the
        // window is destroyed when ShowModal leaves.
        m_window->Hide();
    });
    controls.cancel->SetOnClick([this] { m_window->Hide(); });
    m_window->ShowModal();
    return ok ? ModalResult::Ok : ModalResult::Cancel;
}

// The written layout at the screen's dpi is the least: a control too small for its text grows,
// the controls after it move right or down, and the dialog grows with them. The two fields stand
// in one column, each label on its field's middle line, the buttons on one line: a form whose
// parts stand a pixel or two apart looks careless.
void OptionsDialog::Layout(Controls& controls) const
{
    const int dpi = m_toolkit.ScreenAt(m_toolkit.CursorPos()).dpi;
    const auto scaled = [dpi](int pixels) { return ScaledForDpi(pixels, dpi); };
    const auto written = [dpi](Size size) { return ScaledForDpi(size, dpi); };
    const auto needs = [this](DialogControl control, const std::string& text) {
        return m_toolkit.MeasureControl(control, text, nullptr);
    };
    const int gap = scaled(8);

    const Size currenciesLabel = AtLeast(written({53, 13}), needs(DialogControl::Label, CurrenciesText()));
    const Size timeLabel = AtLeast(written({116, 13}), needs(DialogControl::Label, TimeText()));
    // The edit box grows with the text it starts with up to a width; beyond, it scrolls.
    Size editNeeds = needs(DialogControl::EditBox, currencies);
    // Capped before the written size is applied, so at 96 dpi the box is 129 to 400 pixels wide.
    // The height is not capped.
    editNeeds.width = std::min(editNeeds.width, scaled(400));
    const Size edit = AtLeast(written({129, 21}), editNeeds);
    const Size time = AtLeast(written({81, 21}), needs(DialogControl::TimePicker, {}));
    // A grown label keeps the written room before its field, at most the gap.
    const int labelsLeft = scaled(24);
    // The widest label decides. At the written sizes the time label gives 24 + 116 + 4 = 144, the
    // written column; grown to 150 it moves both fields to 178.
    const int column = std::max({scaled(144), labelsLeft + currenciesLabel.width + std::min(gap, scaled(67)),
                                 labelsLeft + timeLabel.width + std::min(gap, scaled(4)),
                                 labelsLeft + needs(DialogControl::Label, AlertsText()).width + gap,
                                 labelsLeft + needs(DialogControl::Label, TopBarText()).width + gap});

    // The second row as low as written, and a gap below the first.
    RowLayout rows({labelsLeft, scaled(22)}, 0, gap);
    // Each control is centred in its row: beside a 21 pixel box at 22, a 13 pixel label starts at
    // 26.
    std::vector<Rect> row = rows.Row({currenciesLabel, edit}, {labelsLeft, column});
    controls.currenciesLabel->SetBounds(row[0]);
    controls.currencies->SetBounds(row[1]);
    // A first row 21 pixels high leaves the next at 22 + 21 + 8 = 51, so the written 56 holds; one
    // 30 high leaves it at 60, and 60 stands.
    rows.SkipTo(scaled(56));
    row = rows.Row({timeLabel, time}, {labelsLeft, column});
    controls.timeLabel->SetBounds(row[0]);
    controls.time->SetBounds(row[1]);

    // The notices below, each note under its row.
    const auto widestChoice = [&](const std::vector<std::string>& items) {
        // Measures every item, not just the chosen one, so that another choice fits without a new
        // layout.
        Size widest;
        for (const std::string& item : items)
            widest = AtLeast(widest, needs(DialogControl::ChoiceBox, item));
        return widest;
    };
    rows.SkipTo(scaled(90));
    row = rows.Row({AtLeast(written({249, 21}), widestChoice({NotifyOffText(), NotifyOnText()}))}, {labelsLeft});
    controls.notify->SetBounds(row[0]);
    // The alerts box takes the size of the currencies box, so the two match; its own text is not
    // measured.
    row = rows.Row({AtLeast(written({53, 13}), needs(DialogControl::Label, AlertsText())), edit}, {labelsLeft, column});
    controls.alertsLabel->SetBounds(row[0]);
    controls.alerts->SetBounds(row[1]);
    row = rows.Row({needs(DialogControl::Label, AlertsNoteText())}, {labelsLeft});
    controls.alertsNote->SetBounds(row[0]);
    row = rows.Row({AtLeast(written({53, 13}), needs(DialogControl::Label, TopBarText())),
                    AtLeast(written({81, 21}), widestChoice(controls.topBarItems))},
                   {labelsLeft, column});
    controls.topBarLabel->SetBounds(row[0]);
    controls.topBar->SetBounds(row[1]);
    row = rows.Row({needs(DialogControl::Label, TopBarNoteText())}, {labelsLeft});
    controls.topBarNote->SetBounds(row[0]);

    // The bevel keeps its written margins around the rows.
    const Rect fields = rows.Placed();
    const int bevelLeft = scaled(8);
    const int bevelTop = scaled(8);
    // The written rows end at 24 + 249 = 273, and 16 more is exactly the written 289, so the bevel
    // is 281 wide. A row ending at 300 moves its right edge to 316 and makes it 308.
    const Rect bevel{bevelLeft, bevelTop, std::max(scaled(289), Right(fields) + scaled(16)) - bevelLeft,
                     std::max(scaled(105), Bottom(fields) + scaled(16)) - bevelTop};
    controls.bevel->SetBounds(bevel);

    // The buttons keep their places about the dialog's middle and their distance below the bevel.
    const Size ok = AtLeast(written({75, 25}), needs(DialogControl::Button, Tr("OK")));
    const Size cancel = AtLeast(written({75, 25}), needs(DialogControl::Button, Tr("Cancel")));
    // Half of the bevel's growth moves both buttons: 308 - 281 = 27, halved to 13, puts OK at 49
    // and Cancel at 201.
    const int growth = bevel.width - scaled(281);
    const int okLeft = scaled(36) + growth / 2;
    // A long translation of OK pushes Cancel further right instead of running under it: 160 pixels
    // wide at 36, it moves Cancel from 188 to 204.
    const int cancelLeft = std::max(scaled(188) + growth / 2, okLeft + ok.width + gap);
    RowLayout buttons({0, Bottom(bevel) + scaled(13)}, 0, gap);
    row = buttons.Row({ok, cancel}, {okLeft, cancelLeft});
    controls.ok->SetBounds(row[0]);
    controls.cancel->SetBounds(row[1]);

    // Here row still holds the buttons, with Cancel second and rightmost. A bevel ending at 316
    // makes the dialog 324 wide, unless Cancel and its gap reach further.
    m_window->SetClientSize({std::max({scaled(297), Right(bevel) + scaled(8), Right(row[1]) + gap}),
                             std::max(scaled(156), Bottom(row[1]) + scaled(13))});
}

}  // namespace pelivar
