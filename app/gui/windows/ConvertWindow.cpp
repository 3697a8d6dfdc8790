/*
 * Builds the Convert panel's settings page (a category pop-up, a patches button, the options
 * outline with its context menu, and a read-only description) and ties it to a ConvertController.
 * attach wraps the controller's model in an OptionsTreeModel shown by the outline, so it must come
 * before the page is shown or any action runs, since those use m_Controller and m_Tree. The first
 * showing of page 0 fills the pop-up and applies the stored category and expansion; later showings
 * only refresh. Which top-level rows are open is stored in the model only while all categories are
 * shown, and restored with the outline's signals blocked.
 */
#include "app/gui/windows/ConvertWindow.h"

#include "app/application/QuenbyController.h"
#include "platform/foundation/StringTable.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace gui {

namespace {

// Keys in JobPanelTexts order; the action button's title is drawn in white.
const JobPanelTexts kConvertTexts = {
    "txtConverterCaption",         "txtConverterIntro",          "txtConverterInput",
    "txtConverterOutput",          "txtConvertLog",              "edConverterInputPlaceholder",
    "edConverterOutputPlaceholder", "btnConvertInputTooltip",    "btnConvertOutputTooltip",
    "btnConvertShrinkTooltip",     "btnConvert", "btnConvertTooltip", QColor(Qt::white),
};

// The outline's own menu: its items' tags and titles.
const std::pair<int, const char*> kOutlineMenu[] = {
    {0, "menuCollapseAll"}, {1, "menuExpandeAll"}, {-1, nullptr},
    {2, "menuDefaultOptions"}, {3, "menuSaveOptions"}, {4, "menuLoadOptions"},
};

} // namespace

// The widgets go on m_Content[0], the settings page; the outline has no model until attach builds
// m_Tree.
ConvertWindow::ConvertWindow(GuiContext& context) : JobPanelWindow(context, "convert", kConvertTexts)
{
    // The left button leads to the About panel, the right one to the Extract panel.
    setNavigation({app::kAboutPanel, "btnAboutLeft", "btnAboutLeftTooltip"},
                  {app::kExtractPanel, "btnExtractRight", "btnExtractRightTooltip"});
    QWidget* settings = m_Content[0];
    m_Categories = new QComboBox(settings);
    m_Categories->setGeometry(20, 10, 250, 24);
    // activated fires only on the user's choice, not on setCurrentIndex, so categoryAction setting
    // the index itself does not run it again.
    QObject::connect(m_Categories, &QComboBox::activated, this, [this](int index) { categoryAction(index); });

    m_Patches = new DSImageButton(settings);
    DressImageButton(*m_Patches, context.art, "corrupted");
    // Right-aligned with a 20-pixel margin, level with the pop-up.
    m_Patches->move(metrics::kPanelWidth - 20 - m_Patches->width(), 10);
    m_Patches->setAttributedTitle({context.text("btnCorruptedFLA"), Font(11, true), Qt::black});
    m_Patches->setToolTip(context.text("btnConvertCoruptedTooltip"));
    m_Patches->setFocusPolicy(Qt::TabFocus);
    QObject::connect(m_Patches, &QAbstractButton::clicked, this, [this] { popUpPatches(); });

    m_Outline = new DSOutlineView(settings);
    m_Outline->setGeometry(20, 42, 400, 196);
    m_Outline->setCategoryArt(context.art.pixmap("tree_background"), context.art.pixmap("tree_arrow1"),
                              context.art.pixmap("tree_arrow2"));
    // Converts between QString and std::string; a chooser that returns nothing gives std::nullopt.
    m_Outline->setPathChooser([this](const QString& current) -> std::optional<QString> {
        const auto chosen = m_Context.choosers.pngFile(current.toStdString());
        return chosen ? std::optional<QString>(QString::fromStdString(*chosen)) : std::nullopt;
    });
    m_Outline->setContextMenuPolicy(Qt::CustomContextMenu);

    m_OutlineMenu = new QMenu(this);
    // An entry with a null title (tag -1) stands for a separator.
    for (const auto& [tag, title] : kOutlineMenu) {
        if (title == nullptr) {
            m_OutlineMenu->addSeparator();
            continue;
        }
        QAction* item = m_OutlineMenu->addAction(context.text(title));
        item->setData(tag);
        // A plain int copy of the tag is what the lambda captures, not the structured binding.
        const int command = tag;
        QObject::connect(item, &QAction::triggered, this, [this, command] { outlineCommand(command); });
    }
    // Each item's enabled state is asked of the controller again every time the menu opens.
    QObject::connect(m_OutlineMenu, &QMenu::aboutToShow, this, [this] { validateOutlineMenu(); });
    // The requested point is in the viewport's coordinates, so it is mapped from the viewport, not
    // the outline.
    QObject::connect(m_Outline, &QWidget::customContextMenuRequested, this,
                     [this](const QPoint& at) { m_OutlineMenu->popup(m_Outline->viewport()->mapToGlobal(at)); });

    makeLabel(settings, {20, 244, 400, 18}, context.text("txtConverterDescription"), 12, true);
    m_Description = new QTextEdit(settings);
    m_Description->setGeometry(20, 264, 400, 54);
    m_Description->setReadOnly(true);
    m_Description->setFocusPolicy(Qt::StrongFocus);
}

// Member m_Tree is destroyed after this body but before the QWidget base deletes its children, so
// without this delete the outline would outlive its model.
ConvertWindow::~ConvertWindow()
{
    // The outline goes before the tree it shows.
    delete m_Outline;
}

// The selection model is read only after the model is set, and the header's first column is
// widened to 210 pixels.
void ConvertWindow::attach(app::ConvertController& controller)
{
    attachJob(controller);
    m_Controller = &controller;
    m_Tree = std::make_unique<OptionsTreeModel>(controller.model(), m_Context.services.bundle);
    m_Tree->setTextRefused(
        [this](const QModelIndex& index, const std::string& unstorable) { textRefused(index, unstorable); });
    m_Tree->setValueStored([this] {
        showDescription();
        m_Context.host.panelChanged();
    });
    m_Outline->setOptionsModel(m_Tree.get());
    m_Outline->header()->resizeSection(0, 210);
    QObject::connect(m_Outline->selectionModel(), &QItemSelectionModel::currentChanged, this,
                     [this] { showDescription(); });
    // Expanding or collapsing stores the open rows and updates the description, which is shown
    // only for a collapsed row.
    QObject::connect(m_Outline, &QTreeView::expanded, this, [this] {
        storeExpanded();
        showDescription();
    });
    QObject::connect(m_Outline, &QTreeView::collapsed, this, [this] {
        storeExpanded();
        showDescription();
    });
}

// Index 0 is "all settings" and category k sits at index k + 1, indented four spaces. An entry
// that is not a dictionary or has no string name gets the text of an empty key.
void ConvertWindow::fillCategories()
{
    m_Categories->clear();
    m_Categories->addItem(m_Context.text("all_settings"));
    for (const auto& category : m_Controller->model().categories()) {
        const auto* c = category.AsDictionary();
        const auto* name = c ? c->Find("name") : nullptr;
        m_Categories->addItem(QStringLiteral("    ") + m_Context.text(name && name->AsString() ? *name->AsString() : ""));
    }
}

// For example, a stored category 3 selects pop-up index 3, the third category alone, with
// indentation 5 instead of 12.
void ConvertWindow::showContentView(int id)
{
    if (id == 0 && m_Controller != nullptr) {
        if (!m_Loaded) {
            m_Loaded = true;
            fillCategories();
            const int category = m_Controller->model().category();
            m_Categories->setCurrentIndex(category);
            m_Outline->setIndentation(category == 0 ? 12 : 5);
            m_Tree->setCategoryFilter(category);
            updateExpanded();
        } else {
            refresh();
        }
    }
    JobPanelWindow::showContentView(id);
}

// Before attach there is no tree to refresh; the description is still reset.
void ConvertWindow::refresh()
{
    if (m_Tree)
        m_Tree->refresh();
    showDescription();
}

void ConvertWindow::categoryAction(int category)
{
    // Stored first, while the old filter still shows all categories; once the filter changes,
    // storeExpanded does nothing.
    storeExpanded();
    m_Controller->model().setCategory(category);
    m_Categories->setCurrentIndex(category);
    m_Outline->setIndentation(category == 0 ? 12 : 5);
    m_Tree->setCategoryFilter(category);
    updateExpanded();
}

// With no stored list every row opens; a stored {0, 2} opens rows 0 and 2 and closes the rest. The
// selection is then cleared, which empties the description.
void ConvertWindow::updateExpanded()
{
    if (m_Tree->categoryFilter() == 0) {
        // Restoring is not a change of the user's: nothing is stored meanwhile.
        const QSignalBlocker quiet(m_Outline);
        const auto stored = m_Controller->model().expandedCategories();
        for (int r = 0; r < m_Tree->rowCount(); ++r) {
            const bool open = !stored || std::find(stored->begin(), stored->end(), r) != stored->end();
            m_Outline->setExpanded(m_Tree->index(r, 0), open);
        }
    }
    m_Outline->clearSelection();
    m_Outline->setCurrentIndex(QModelIndex());
    showDescription();
}

// For example, rows 0 and 2 expanded of four stores {0, 2}.
void ConvertWindow::storeExpanded()
{
    if (m_Tree == nullptr || m_Tree->categoryFilter() != 0)
        return;
    std::vector<int> open;
    for (int r = 0; r < m_Tree->rowCount(); ++r)
        if (m_Outline->isExpanded(m_Tree->index(r, 0)))
            open.push_back(r);
    m_Controller->model().setExpandedCategories(open);
}

void ConvertWindow::collapseAllAction()
{
    // Collapsing applies only in the all-categories view; with a single category shown it does
    // nothing.
    if (m_Tree->categoryFilter() == 0)
        m_Outline->collapseAll();
}

void ConvertWindow::expandAllAction()
{
    // Expanding likewise applies only in the all-categories view.
    if (m_Tree->categoryFilter() == 0)
        m_Outline->expandAll();
}

void ConvertWindow::showDescription()
{
    // The description role is read from column 0 whichever column is current.
    const QModelIndex current = m_Outline->currentIndex().siblingAtColumn(0);
    QString text;
    // An invalid or expanded current row leaves the text empty.
    if (current.isValid() && !m_Outline->isExpanded(current))
        text = current.data(OptionsTreeModel::DescriptionRole).toString();
    m_Description->setPlainText(text);
}

void ConvertWindow::textRefused(const QModelIndex& index, const std::string& unstorable)
{
    // The alert is deferred to the event loop so it does not run inside the model's call; a
    // persistent index still finds the row if the model changes meanwhile, and the editor reopens
    // on it.
    const QPersistentModelIndex again(index);
    QTimer::singleShot(0, this, [this, again, unstorable] {
        platform::AlertRequest request;
        request.style = platform::AlertRequest::Style::Warning;
        // An empty string means the text was invalid; otherwise the message names the part that
        // could not be stored.
        if (unstorable.empty()) {
            request.title = m_Context.localized("allertInvalidStringTitle");
            request.message = m_Context.localized("allertInvalidStringMessage");
        } else {
            request.title = m_Context.localized("allertUnstorableStringTitle");
            request.message = platform::Sentence(unstorable) + " " + m_Context.localized("allertUnstorableStringMessage");
        }
        request.buttons = {m_Context.localized("OKButton")};
        m_Context.services.alerts.Run(request);
        if (again.isValid()) {
            m_Outline->setCurrentIndex(again);
            m_Outline->edit(again);
        }
    });
}

void ConvertWindow::popUpPatches()
{
    // The host may have no menu; the menu opens 3 pixels below the button and 2 pixels in from its
    // left.
    if (QMenu* menu = m_Context.host.patchesMenu())
        menu->popup(m_Patches->mapToGlobal(QPoint(2, m_Patches->height() + 3)));
}

void ConvertWindow::validateOutlineMenu()
{
    // Separators have no tag and are skipped.
    for (QAction* item : m_OutlineMenu->actions())
        if (!item->isSeparator())
            item->setEnabled(m_Controller->validateMenuItem(item->data().toInt()).enabled);
}

void ConvertWindow::outlineCommand(int tag)
{
    // Checked again so that a disabled command does nothing even when triggered. Tags 0 and 1 act
    // on the outline; 2 to 4 become the host's menu commands.
    if (!m_Controller->validateMenuItem(tag).enabled)
        return;
    switch (tag) {
    case 0: collapseAllAction(); break;
    case 1: expandAllAction(); break;
    case 2: m_Context.host.performMenuCommand(app::kMenuDefaultOptions); break;
    case 3: m_Context.host.performMenuCommand(app::kMenuSaveOptions); break;
    case 4: m_Context.host.performMenuCommand(app::kMenuLoadOptions); break;
    default: break;
    }
}

void ConvertWindow::updateKeyLoop()
{
    // The settings' order: pop-up, patches button, outline, description.
    orderKeyLoop({m_Categories, m_Patches, m_Outline, m_Description});
}

} // namespace gui
