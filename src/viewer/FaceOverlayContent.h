#pragma once

#include "model/Face.h"
#include "model/ViewRect.h"

#include <QList>
#include <QString>
#include <optional>

class PhotoPreviewModel;

// What the face overlay draws over the picture, in photo-area coordinates: one box per face with a
// rectangle, the name pill of the active face and the hand-drawn box waiting for its name.
struct FaceOverlayContent
{
    enum class Outline
    {
        none,
        cyan,
        orange,
    };

    struct Box
    {
        Face face = {};
        ViewRect rect = {};
        Outline outline = Outline::none;
        bool enabled = false;
        // Lies at least partly in the photo area: it takes keyboard focus and is announced.
        bool reachable = false;
        QString accessibleName = {};
    };

    struct Pill
    {
        Face face = {};
        ViewRect rect = {};
        QString text = {};
        bool hovered = false;
        // "Да" and "Нет" are shown.
        bool answers = false;
        bool answersEnabled = false;
        bool enabled = false;
    };

    QList<Box> boxes;
    std::optional<Pill> pill;
    ViewRect manualBox;

    static FaceOverlayContent of(const PhotoPreviewModel &model);

    static inline const QString boxHelp =
        QStringLiteral("Выбрать лицо: Alt+← или Alt+→. Изменить имя: Enter.");
    static inline const QString pillHelp = QStringLiteral("Изменить имя этого лица");
    static constexpr double minimumPillAreaWidth = 100;
    static constexpr double minimumPillAreaHeight = 40;
};
