#pragma once
// Qt's own texts in the program's language: the texts Qt draws in the controls the program uses
// (the edit boxes' context menus, the message box's button) answered from the program's one
// catalogue, so that a Romanian window has no English left from Qt.

#include <QTranslator>

#include <span>

#include "engine/Translation.h"

namespace pelivar {

// The texts Qt 6.4 draws in the program's controls, each with the context Qt looks it up in.
std::span<const ContextText> QtOwnTexts();

// Answers Qt's lookups from the catalogue in the current language; an empty answer (no
// translation) leaves Qt's English.
class QtCatalogueTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override;
};

}  // namespace pelivar
