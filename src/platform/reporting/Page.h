#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringView>
#include <vector>

namespace korva::reporting {

// One laid-out page: positioned single-line texts, rules, fills and images, in millimetres
// from the paper's top left corner. Renderers draw it as it stands; nothing is measured again.
class Page {
public:
    struct Text {
        float x;        // left end of the text
        float y;        // top of its line
        float width;    // advance of the text
        quint32 offset; // into the page's characters
        quint16 length;
        quint16 font; // index into the document's fonts
    };
    struct Rule {
        QLineF line;
        float weightPoints;
    };
    struct Fill {
        QRectF rect;
        QColor color;
    };
    struct Image {
        QRectF rect;
        QImage image;
    };
    // A run of a group that starts on the page (Group::outlineFields): its entry in the
    // document's outline, at `y`, the top of its first band that prints. `level` counts the
    // groups with entries around it; it is never more than one past the level of the entry
    // before it in the document.
    struct OutlineEntry {
        int level;
        float y;
        QString title;
    };

    int number = 0;
    QSizeF size;
    std::vector<Fill> fills;
    std::vector<Image> images;
    std::vector<Rule> rules;
    std::vector<Text> texts;
    std::vector<OutlineEntry> outline;

    QStringView text(const Text &t) const { return QStringView(m_chars).mid(t.offset, t.length); }
    void addText(float x, float y, float width, quint16 font, QStringView text)
    {
        texts.push_back({x, y, width, quint32(m_chars.size()), quint16(text.size()), font});
        m_chars.append(text);
    }
    // Room for that many texts and characters, so that filling the page copies nothing.
    void reserve(size_t textCount, qsizetype charCount)
    {
        texts.reserve(textCount);
        m_chars.reserve(charCount);
    }
    qsizetype charCount() const { return m_chars.size(); }
    // Every text of the page in drawing order, one per line (for tests and extraction).
    QStringList lines() const;
    size_t memoryUsage() const;

private:
    QString m_chars;
};

} // namespace korva::reporting
