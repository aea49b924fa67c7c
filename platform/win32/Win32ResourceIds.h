#pragma once
// Identifiers shared by resources/Pelivar.rc and the dialogs' code (plain #defines: the
// resource compiler reads this file too).

#define IDD_OPTIONS 100
#define IDD_ABOUT 101

#define IDC_BEVEL 1001
#define IDC_CURRENCIES_LABEL 1002
#define IDC_TIME_LABEL 1003
#define IDC_CURRENCIES 1004
#define IDC_TIME 1005

#define IDC_PANEL 1101
#define IDC_PRODUCT_NAME 1102
#define IDC_VERSION 1103
#define IDC_COPYRIGHT 1104
#define IDC_LINK 1105
