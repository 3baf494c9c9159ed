#pragma once

#include <QTextEdit>

// A file's full path as a caption: whole and unshortened, wrapped onto as many lines as it needs
// (anywhere, since paths seldom have spaces), selectable and copyable as it stands.
class DuplicateFilePath : public QTextEdit
{
    Q_OBJECT
public:
    explicit DuplicateFilePath(const QString &path, QWidget *parent = nullptr);

    QString path() const { return m_path; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_path;
};
