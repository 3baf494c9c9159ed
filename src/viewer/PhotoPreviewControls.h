#pragma once

#include <QString>

class PhotoPreviewModel;

// Every text and enable rule of the viewer's bars and rows, as one value made from its state.
struct PhotoPreviewControls
{
    QString title;
    QString hint;
    QString status;
    QString unknownText;
    QString zoomPercent;
    bool previousEnabled = false;
    bool nextEnabled = false;
    bool zoomInEnabled = false;
    bool zoomOutEnabled = false;
    bool fitEnabled = false;
    bool renameEnabled = false;
    QString faceButtonText;
    QString faceButtonHelp;
    bool faceButtonEnabled = false;
    bool ignoreUnknownEnabled = false;
    bool metadataEnabled = false;
    bool revealEnabled = false;
    bool faceChipsEnabled = false;
    // The inline bar as a whole.
    bool inlineBarEnabled = false;
    bool busyRowShown = false;
    bool facesListed = false;

    static PhotoPreviewControls of(const PhotoPreviewModel &model);
    // The scale in whole percent, halves away from zero.
    static QString percent(double scale);
    static inline const QString viewingHint =
        QStringLiteral("Наведи курсор на лицо. На вопрос об имени можно сразу ответить «Да» или «Нет». Для "
                       "изменения имени нажми на него.");
    static inline const QString drawingHint =
        QStringLiteral("Зажми кнопку мыши и обведи видимую часть лица. Затем выбери имя. Для отмены нажми "
                       "«Отменить выделение».");
    static inline const QString noFacesText = QStringLiteral("На этой фотографии лица пока не найдены.");
    static inline const QString zoomHelp = QStringLiteral(
        "Разведи пальцы на трекпаде или крути колесо мыши с Ctrl для увеличения. Перемещение — "
        "двумя пальцами или перетаскиванием. 100% — фотография целиком.");
};
