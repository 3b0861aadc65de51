#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

class QMenu;
class QWidget;

namespace korva::lookup {

// The shortcuts of a window's context menus: a key acts through the menu of the focused control
// or of the nearest control around it that carries one, the innermost menu first; a menu
// further out is tried when the inner one has no enabled item for the key. Keys outside those
// controls reach no menu. Enter and the keypad's Enter are the same key.
class PopupMenuKeys : public QObject {
public:
    explicit PopupMenuKeys(QWidget *window);
    ~PopupMenuKeys() override;

    // `carrier` shows `menu` on a right click and takes its shortcuts.
    void attach(QWidget *carrier, QMenu *menu);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMenu *menuOf(const QWidget *widget) const;

    QWidget *m_window;
    std::vector<std::pair<QPointer<QWidget>, QMenu *>> m_carriers;
};

} // namespace korva::lookup
