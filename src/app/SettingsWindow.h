#pragma once

#include <QWidget>

// The settings window: a window of its own, made once and reused, so it keeps its position and the
// state of its views between openings.
class SettingsWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize initialContentSize{700, 640};
    static constexpr QSize minimumContentSize{520, 400};

    explicit SettingsWindow(QWidget *content = nullptr);
    void bringForward();
};
