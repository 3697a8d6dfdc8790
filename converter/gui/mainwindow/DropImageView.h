#pragma once

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMimeData;

namespace tavro {

// The movies among the files of a drag: nothing when it carries no files or none of
// them is a movie or a projector.
std::optional<std::vector<std::string>> GetSupportedFiles(const QMimeData* data);

// The picture behind the window's content, which takes dropped movies: the first movie
// of a drop is opened.
class DropImageView : public QWidget {
public:
    // `open` opens a file as the window's input and answers whether it was taken.
    DropImageView(const QImage& image, std::function<bool(const std::string&)> open, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QImage m_Image;
    std::function<bool(const std::string&)> m_Open;
};

} // namespace tavro
