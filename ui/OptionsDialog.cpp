#include "ui/OptionsDialog.h"

#include <algorithm>
#include <cmath>

#include "engine/Translation.h"
#include "ui/AccessibleName.h"
#include "engine/DateTime.h"
#include "engine/ScopeExit.h"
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

Size AtLeast(Size written, Size needs)
{
    return {std::max(written.width, needs.width), std::max(written.height, needs.height)};
}

int Right(const Rect& r)
{
    return r.left + r.width;
}

int Bottom(const Rect& r)
{
    return r.top + r.height;
}

}  // namespace

struct OptionsDialog::Controls {
    std::unique_ptr<FormFrame> bevel;
    std::unique_ptr<Label> currenciesLabel;
    std::unique_ptr<FormEdit> currencies;
    std::unique_ptr<Label> timeLabel;
    std::unique_ptr<FormTimeField> time;
    std::unique_ptr<FormButton> ok;
    std::unique_ptr<FormButton> cancel;
};

OptionsDialog::OptionsDialog(Toolkit& toolkit) : m_toolkit(toolkit) {}

OptionsDialog::~OptionsDialog() = default;

void OptionsDialog::SetTime(double dateTime)
{
    refreshTime = std::floor(refreshTime) + TimeOfDay(dateTime);
}

ModalResult OptionsDialog::ShowModal()
{
    if (m_window) {
        m_window->Show();
        return ModalResult::Cancel;
    }
    m_window = m_toolkit.CreateFormWindow();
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
    controls.ok = m_window->CreateButton();
    controls.ok->SetText(Tr("OK"));
    controls.cancel = m_window->CreateButton();
    controls.cancel->SetText(Tr("Cancel"));
    m_window->SetDefaultButton(*controls.ok);
    m_window->SetCancelButton(*controls.cancel);
    Layout(controls);

    bool ok = false;
    controls.ok->SetOnClick([&] {
        ok = true;
        currencies = controls.currencies->Text();
        SetTime(controls.time->Time());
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
    editNeeds.width = std::min(editNeeds.width, scaled(400));
    const Size edit = AtLeast(written({129, 21}), editNeeds);
    const Size time = AtLeast(written({81, 21}), needs(DialogControl::TimePicker, {}));
    // A grown label keeps the written room before its field, at most the gap.
    const int labelsLeft = scaled(24);
    const int column = std::max({scaled(144), labelsLeft + currenciesLabel.width + std::min(gap, scaled(67)),
                                 labelsLeft + timeLabel.width + std::min(gap, scaled(4))});

    // The second row as low as written, and a gap below the first.
    RowLayout rows({labelsLeft, scaled(22)}, 0, gap);
    std::vector<Rect> row = rows.Row({currenciesLabel, edit}, {labelsLeft, column});
    controls.currenciesLabel->SetBounds(row[0]);
    controls.currencies->SetBounds(row[1]);
    rows.SkipTo(scaled(56));
    row = rows.Row({timeLabel, time}, {labelsLeft, column});
    controls.timeLabel->SetBounds(row[0]);
    controls.time->SetBounds(row[1]);

    // The bevel keeps its written margins around the rows.
    const Rect fields = rows.Placed();
    const int bevelLeft = scaled(8);
    const int bevelTop = scaled(8);
    const Rect bevel{bevelLeft, bevelTop, std::max(scaled(289), Right(fields) + scaled(16)) - bevelLeft,
                     std::max(scaled(105), Bottom(fields) + scaled(28)) - bevelTop};
    controls.bevel->SetBounds(bevel);

    // The buttons keep their places about the dialog's middle and their distance below the bevel.
    const Size ok = AtLeast(written({75, 25}), needs(DialogControl::Button, Tr("OK")));
    const Size cancel = AtLeast(written({75, 25}), needs(DialogControl::Button, Tr("Cancel")));
    const int growth = bevel.width - scaled(281);
    const int okLeft = scaled(36) + growth / 2;
    const int cancelLeft = std::max(scaled(188) + growth / 2, okLeft + ok.width + gap);
    RowLayout buttons({0, Bottom(bevel) + scaled(13)}, 0, gap);
    row = buttons.Row({ok, cancel}, {okLeft, cancelLeft});
    controls.ok->SetBounds(row[0]);
    controls.cancel->SetBounds(row[1]);

    m_window->SetClientSize({std::max({scaled(297), Right(bevel) + scaled(8), Right(row[1]) + gap}),
                             std::max(scaled(156), Bottom(row[1]) + scaled(13))});
}

}  // namespace pelivar
