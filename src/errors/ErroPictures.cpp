/*
 * Both functions paint on an in-memory pixmap of fixed pixel size, background first and shapes
 * over it, and hand it back by value. They share just the two colours below, and being QPixmap
 * work they need a running QGuiApplication.
 */
#include "errors/ErroPictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace korva::errors {

namespace {
const QColor frameBlue(0, 51, 153);
const QColor signBlue(0, 32, 96);
} // namespace

QPixmap errorPanelPicture()
{
    QPixmap picture(479, 209);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRect band(0, 0, 145, picture.height());
    painter.fillRect(band, frameBlue);
    painter.setPen(QPen(frameBlue, 4));
    // A pen 4 wide straddles its path, so the inset of 2 puts the frame's outer edge on the
    // picture's border: across, the path runs from 2 to 477 and paints 0 to 479.
    painter.drawRect(QRectF(2, 2, picture.width() - 4, picture.height() - 4));

    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(30);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(band, Qt::AlignCenter, QStringLiteral("KORVA"));
    return picture;
}

QPixmap warningSignPicture()
{
    QPixmap picture(48, 49);
    // A new pixmap's pixels are undefined; this leaves the corners around the disc see-through.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(signBlue);
    painter.drawEllipse(QRectF(1, 1.5, 46, 46));

    painter.setBrush(Qt::white);
    QPainterPath stroke;
    // The bar narrows from 7 to 3 wide around x = 24, the disc's centre.
    stroke.moveTo(20.5, 10);
    stroke.lineTo(27.5, 10);
    stroke.lineTo(25.5, 31);
    stroke.lineTo(22.5, 31);
    stroke.closeSubpath();
    painter.drawPath(stroke);
    painter.drawEllipse(QRectF(20.5, 34, 7, 7));
    return picture;
}

} // namespace korva::errors
