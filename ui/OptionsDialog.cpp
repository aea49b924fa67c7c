#include "ui/OptionsDialog.h"

#include <cmath>

#include "engine/DateTime.h"
#include "ui/DialogFit.h"
#include "engine/ScopeExit.h"

namespace pelivar {

OptionsDialogArgs OptionsDialogLayout(const std::string& currencies, double timeOfDay)
{
    OptionsDialogArgs args;
    args.caption = "Options";
    args.clientSize = {297, 156};
    args.bevel = {8, 8, 281, 97};
    // The two fields in one column, each label on its field's middle line, the buttons on one
    // line: a form whose parts stand a pixel or two apart looks careless.
    args.currenciesLabel = {"Currencies:", {24, 26, 53, 13}};
    args.timeLabel = {"Refresh schedule (daily):", {24, 60, 116, 13}};
    args.currenciesEdit = {144, 22, 129, 21};
    args.timePicker = {144, 56, 81, 21};
    args.okButton = {"OK", {36, 118, 75, 25}};
    args.cancelButton = {"Cancel", {188, 118, 75, 25}};
    args.currencies = currencies;
    args.timeOfDay = timeOfDay;
    return args;
}

OptionsDialog::OptionsDialog(Toolkit& toolkit) : m_toolkit(toolkit) {}

void OptionsDialog::SetTime(double dateTime)
{
    refreshTime = std::floor(refreshTime) + TimeOfDay(dateTime);
}

ModalResult OptionsDialog::ShowModal()
{
    const int dpi = m_toolkit.ScreenAt(m_toolkit.CursorPos()).dpi;
    const OptionsDialogArgs args =
        FitOptionsDialog(ScaledForDpi(OptionsDialogLayout(currencies, TimeOfDay(refreshTime)), dpi), m_toolkit);
    m_showing = true;
    const ScopeExit shown([this] { m_showing = false; });
    const OptionsDialogResult result = m_toolkit.ShowOptionsDialog(args);
    if (!result.ok)
        return ModalResult::Cancel;
    currencies = result.currencies;
    SetTime(result.timeOfDay);
    return ModalResult::Ok;
}

}  // namespace pelivar
