#pragma once

// Where one frame of a Lottie player draws, in another item's coordinates.

#include "platform/LottieItem.h"

#include <QImage>
#include <QRectF>

#include <functional>

struct TLottieCoverage
{
    QRectF Drawn;         // bounds of every pixel with some coverage
    bool Touches = false; // some drawn pixel met the predicate
};

// Renders `frame` at the size the player shows it and places its pixels at
// `origin` (the top left of the player's content in the other item).
inline TLottieCoverage LottieCoverage(const LottieItem *player, int frame, const QPointF &origin,
                                      const std::function<bool(const QRectF &)> &touches)
{
    TLottieCoverage coverage;
    const QImage image =
        player->renderFrame(frame, player->contentRect().size().toSize()).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 0)
                continue;
            const QRectF pixel(origin + QPointF(x, y), QSizeF(1, 1));
            coverage.Drawn |= pixel;
            coverage.Touches = coverage.Touches || touches(pixel);
        }
    return coverage;
}
