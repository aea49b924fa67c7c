/*
 * Lays out the options dialog at fixed coordinates and runs it modally: ShowModal builds the
 * arguments from the two public fields, has them fitted to their texts, and passes them to the
 * toolkit.
 */
#include "Options.h"

#include <cmath>

#include "DateTime.h"
#include "DialogFit.h"

namespace pelivar {

OptionsDialogArgs OptionsDialogLayout(const std::string& currencies, double timeOfDay)
{
    OptionsDialogArgs args;
    args.caption = "Options";
    args.clientSize = {297, 156};
    args.bevel = {8, 8, 281, 97};
    args.currenciesLabel = {"Currencies:", {24, 24, 53, 13}};
    args.timeLabel = {"Refresh schedule (daily):", {24, 61, 116, 13}};
    args.currenciesEdit = {120, 22, 153, 21};
    args.timePicker = {144, 56, 81, 21};
    args.okButton = {"OK", {36, 120, 75, 25}};
    args.cancelButton = {"Cancel", {188, 118, 75, 25}};
    args.currencies = currencies;
    args.timeOfDay = timeOfDay;
    return args;
}

TOptionDlg::TOptionDlg(Toolkit& toolkit) : m_toolkit(toolkit) {}

void TOptionDlg::SetTime(double dateTime)
{
    // The whole part is the date and stays: 45000.25 given a time of 0.75 becomes 45000.75.
    dtpTime = std::floor(dtpTime) + TimeOfDay(dateTime);
}

int TOptionDlg::ShowModal()
{
    const OptionsDialogArgs args = FitOptionsDialog(OptionsDialogLayout(txtCursVal, TimeOfDay(dtpTime)), m_toolkit);
    m_showing = true;
    OptionsDialogResult result;
    try {
        result = m_toolkit.ShowOptionsDialog(args);
    } catch (...) {
        // Without this reset, an exception would leave Showing() true with no dialog open.
        m_showing = false;
        throw;
    }
    m_showing = false;
    // Returning before the copies below leaves both fields as they were.
    if (!result.ok)
        return mrCancel;
    txtCursVal = result.currencies;
    SetTime(result.timeOfDay);
    return mrOk;
}

}  // namespace pelivar
