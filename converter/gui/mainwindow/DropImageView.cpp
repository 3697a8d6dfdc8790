/*
 * Paints a fixed image and accepts drags that carry local files app::isCorrectFile takes. Drag
 * enter and drag move both accept the drag as a copy only when GetSupportedFiles finds such a
 * file. A drop opens the first of them through the open callback.
 */
#include "converter/gui/mainwindow/DropImageView.h"

#include "appbase/shared/InputLoader.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

namespace tavro {

std::optional<std::vector<std::string>> GetSupportedFiles(const QMimeData* data)
{
    // Null data or data without URLs gives nothing at once.
    if (data == nullptr || !data->hasUrls())
        return std::nullopt;
    std::vector<std::string> files;
    // Non-local URLs and files isCorrectFile rejects are skipped; an empty result becomes nullopt,
    // so callers test a single condition.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && app::isCorrectFile(url.toLocalFile().toStdString()))
            files.push_back(url.toLocalFile().toStdString());
    if (files.empty())
        return std::nullopt;
    return files;
}

DropImageView::DropImageView(const QImage& image, std::function<bool(const std::string&)> open, QWidget* parent)
    : QWidget(parent), m_Image(image), m_Open(std::move(open))
{
    setAcceptDrops(true);
}

void DropImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The source and target rectangles are both the widget's size, so the image is drawn unscaled
    // from its top-left corner.
    painter.drawImage(QRect(QPoint(0, 0), size()), m_Image, QRect(QPoint(0, 0), size()));
}

void DropImageView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!GetSupportedFiles(event->mimeData()))
        return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DropImageView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!GetSupportedFiles(event->mimeData()))
        return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DropImageView::dropEvent(QDropEvent* event)
{
    const auto files = GetSupportedFiles(event->mimeData());
    // Without a callback the drop is refused; otherwise only the first supported file is opened
    // and the rest are ignored.
    if (!files || !m_Open)
        return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    m_Open(files->front());
}

} // namespace tavro
