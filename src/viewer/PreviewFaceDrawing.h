#pragma once

#include <QList>
#include <functional>
#include <optional>

// Drawing a face by hand in a viewer: whether it is on (the main window's flag for the inline viewer,
// so the inspector's "Добавить лицо" shares it; the viewer's own for the sheet) and the box drawn,
// kept until the sheet that names it closes.
class PreviewFaceDrawing
{
public:
    struct WindowFlag
    {
        std::function<bool()> get = {};
        std::function<void(bool)> set = {};
    };

    // Without a window flag, the drawing flag is the viewer's own.
    explicit PreviewFaceDrawing(std::optional<WindowFlag> windowFlag) : m_windowFlag(std::move(windowFlag)) {}

    bool on() const;
    // The viewer's own flag, which the sheet uses.
    bool ownFlag() const { return m_ownFlag; }
    void set(bool drawing);
    const std::optional<QList<double>> &drawnBox() const { return m_drawnBox; }
    void keepDrawnBox(const QList<double> &box) { m_drawnBox = box; }
    void dropDrawnBox() { m_drawnBox.reset(); }

private:
    std::optional<WindowFlag> m_windowFlag;
    bool m_ownFlag = false;
    std::optional<QList<double>> m_drawnBox;
};
