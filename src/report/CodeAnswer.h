#pragma once

#include "platform/ui/MessageBox.h"

#include <QString>

namespace korva::report {

// What a code field answers: the name to show beside it, or the refusal to show instead. With
// a refusal, `nome` is what the label beside the field shows then (null: it keeps its text).
struct CodeAnswer {
    QString nome;
    QString recusa;
    ui::MessageIcon icone = ui::MessageIcon::Error;

    bool aceito() const { return recusa.isEmpty(); }
};

} // namespace korva::report
