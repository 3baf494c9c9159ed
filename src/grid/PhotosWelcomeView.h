#pragma once

#include <QWidget>

class QPushButton;
class Store;

// What the centre column shows while the catalog holds no photo: a greeting and the button that adds
// the first folders, disabled while a command runs.
class PhotosWelcomeView : public QWidget
{
    Q_OBJECT
public:
    static inline const QString titleText = QStringLiteral("Твои фотографии. Твои люди.");
    static inline const QString introText =
        QStringLiteral("Добавь небольшую папку для первого знакомства.\nПрограмма найдёт лица и предложит "
                       "группы похожих людей.");
    static inline const QString buttonText = QStringLiteral("Выбрать папки…");
    static inline const QString formatsText =
        QStringLiteral("JPEG · HEIC · PNG · TIFF · WebP\nБез загрузки фотографий в интернет");

    explicit PhotosWelcomeView(Store &store, QWidget *parent = nullptr);

    QPushButton *addButton() const { return m_add; }

private:
    QPushButton *m_add;
};
