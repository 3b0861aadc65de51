#pragma once

#include <QHash>
#include <QString>
#include <QTranslator>

namespace korva::ui {

// Answers Qt's look-ups of its built-in texts (dialog buttons, print dialog, ...) from a table of
// source texts and their translations, whatever the context; a text not in the table keeps
// Qt's own words.
class TextTranslator : public QTranslator {
    Q_OBJECT

public:
    using QTranslator::QTranslator;

    void setTexts(QHash<QString, QString> texts) { m_texts = std::move(texts); }

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return m_texts.isEmpty(); }

private:
    QHash<QString, QString> m_texts;
};

} // namespace korva::ui
