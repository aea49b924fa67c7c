/*
 * Lays out the about box and shows it modally through the toolkit, with its link opening the
 * maker's page.
 */
#include "ui/AboutBox.h"

#include "ui/AboutTexts.h"
#include "ui/DialogFit.h"
#include "ui/ReportErrors.h"
#include "engine/ScopeExit.h"

namespace pelivar {

// Sizes here are those before DPI scaling, and onLinkClick is left for ShowModal to set.
AboutBoxArgs AboutBoxLayout()
{
    const Font boxFont{"MS Sans Serif", 11, false, false};
    AboutBoxArgs args;
    args.caption = "About";
    args.clientSize = {219, 153};
    args.panel = {8, 8, 201, 105};
    args.productName = {ProductNameText, {51, 8, 99, 16}, {"Arial", 13, true, false}};
    args.version = {VersionText, {69, 32, 62, 14}, {"Arial", 11, true, false}};
    args.copyright = {CopyrightText, {34, 56, 132, 13}, boxFont};
    args.link = {LinkText, {16, 80, 169, 13}, boxFont};
    args.linkHint = MakerAddress;
    args.okButton = {"OK", {71, 124, 75, 25}};
    args.font = boxFont;
    return args;
}

AboutBox::AboutBox(Toolkit& toolkit) : m_toolkit(toolkit) {}

ModalResult AboutBox::ShowModal()
{
    AboutBoxArgs args = AboutBoxLayout();
    args.onLinkClick = [this] { LinkClick(); };
    m_showing = true;
    // Clears the flag however the call ends, by exception too.
    const ScopeExit shown([this] { m_showing = false; });
    const int dpi = m_toolkit.ScreenAt(m_toolkit.CursorPos()).dpi;
    // Scaling comes before fitting, so the box is fitted at the sizes it is shown in.
    m_toolkit.ShowAboutBox(FitAboutBox(ScaledForDpi(args, dpi), m_toolkit));
    return ModalResult::Ok;
}

void AboutBox::LinkClick()
{
    RunReportingErrors(m_toolkit, [this] { m_toolkit.OpenAddress(MakerAddress); });
}

}  // namespace pelivar
