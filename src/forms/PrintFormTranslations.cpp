/*
 * Builds, on each call, a fresh set of texts for the report window and the standard message boxes,
 * and returns it by value. Component entries pair a name with a property, so a button has one
 * entry for its caption and another for its hint, while message box texts are filed under a plain
 * key. In every entry the order of the three strings selects the language, so a new entry must
 * keep it.
 */
#include "forms/PrintFormTranslations.h"

namespace korva::forms {

ui::TranslationSet printFormTranslations()
{
    using Property = ui::TranslationSet::Property;
    ui::TranslationSet set;
    // The window is entered under its class name, not under the object name F_Print_Form5 that its
    // constructor sets; the buttons below use their object names.
    set.add(QStringLiteral("TF_Print_Form5"), Property::WindowTitle, {"Relatorio", "Reporte", "Report"});

    // The letters after & must differ within a language across the five captions: V, I, X, E, S in
    // Portuguese and Spanish, and V, P, O, S, X in English.
    set.add(QStringLiteral("B_Visualiza"), Property::Caption, {"&Visualiza", "&Ver", "&View"});
    set.add(QStringLiteral("B_Imprime"), Property::Caption, {"&Imprime", "&Imprime", "&Print"});
    // E&xit holds Alt+X in English: the export takes Alt+O there.
    set.add(QStringLiteral("B_Exportar"), Property::Caption, {"E&xportar", "E&xportar", "Exp&ort"});
    set.add(QStringLiteral("B_Envia"), Property::Caption, {"&Envia", "&Envia", "&Send"});
    set.add(QStringLiteral("B_Sair"), Property::Caption, {"&Sair", "&Salir", "E&xit"});
    set.add(QStringLiteral("B_Visualiza"), Property::Hint,
            {"Exibir o relatório em vídeo", "Vea el informe en video", "View the report on video"});
    set.add(QStringLiteral("B_Imprime"), Property::Hint,
            {"Imprimir o relatório", "Imprimir el informe", "Print the report"});
    set.add(QStringLiteral("B_Exportar"), Property::Hint, {"Exportar", "Exportar", "Export"});
    set.add(QStringLiteral("B_Envia"), Property::Hint, {"Enviar E-mail", "Enviar correo", "Send E-mail"});
    set.add(QStringLiteral("B_Sair"), Property::Hint, {"Fechar a janela", "Cierre la ventana", "Close the window"});

    // The standard message boxes: the Portuguese column keeps the English words.
    set.addText(QStringLiteral("Warning"), {"Warning", "Advertencia", "Warning"});
    set.addText(QStringLiteral("Error"), {"Error", "Error", "Error"});
    set.addText(QStringLiteral("Information"), {"Information", "Información", "Information"});
    set.addText(QStringLiteral("Confirm"), {"Confirm", "Confirmar", "Confirm"});
    set.addText(QStringLiteral("Yes"), {"&Yes", "&Sí", "&Yes"});
    set.addText(QStringLiteral("No"), {"&No", "&No", "&No"});
    set.addText(QStringLiteral("OK"), {"OK", "OK", "OK"});
    set.addText(QStringLiteral("Cancel"), {"Cancel", "Cancelar", "Cancel"});
    set.addText(QStringLiteral("Abort"), {"&Abort", "&Abortar", "&Abort"});
    set.addText(QStringLiteral("Retry"), {"&Retry", "&Reintente", "&Retry"});
    set.addText(QStringLiteral("Ignore"), {"&Ignore", "&Pasar por alto", "&Ignore"});
    set.addText(QStringLiteral("All"), {"&All", "&Todo", "&All"});
    // The key is not the caption. The mnemonic sits on the "o" because "&No" already takes N, just
    // as "Yes to &All" leaves Y to "&Yes".
    set.addText(QStringLiteral("No To All"), {"N&o to All", "N&o a todo", "N&o to All"});
    set.addText(QStringLiteral("Yes To All"), {"Yes to &All", "Sí &a todo", "Yes to &All"});
    set.addText(QStringLiteral("Help"), {"&Help", "&Ayudar", "&Help"});
    return set;
}

} // namespace korva::forms
