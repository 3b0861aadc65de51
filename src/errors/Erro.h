#pragma once

#include <QDialog>
#include <QString>
#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

// The module's borderless error window and its handler of every failure that leaves a handler
// of the module's windows. Translate shows the server's wording of a failure and keeps the raw
// text for the user to copy; a failure of the accounting postings ("CTB_ONLINE") lists the
// recorded inconsistencies in their own window instead.
class TF_Erro : public QDialog {
    Q_OBJECT

public:
    explicit TF_Erro(QWidget *parent = nullptr);

    QLabel *Image1() const { return m_image1; }
    QLabel *Image2() const { return m_image2; }
    QPlainTextEdit *Memo1() const { return m_memo1; }
    QToolButton *SpeedButton1() const { return m_speedButton1; }
    QMenu *PopupMenu1() const { return m_popupMenu1; }
    QAction *Copiarinformaestcnicas1() const { return m_copiar; }
    QAction *Fechar1() const { return m_fechar1; }

    // The memo's whole text, its lines separated by CR LF.
    QString memoText() const;

    // The module-wide failure handler (fits korva::ui::ModuleApplication::ExceptionHandler).
    // Returns once the user has closed what it showed; a failure of its own leaves it.
    void Translate(QObject *sender, const std::exception &failure);
    void SpeedButton1Click(QObject *sender);
    void Copiarinformaestcnicas1Click(QObject *sender);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void translateAccounting();
    void translateMessage(const QString &message);

    QLabel *m_image1;
    QLabel *m_image2;
    QPlainTextEdit *m_memo1;
    QToolButton *m_speedButton1;
    QMenu *m_popupMenu1;
    QAction *m_copiar;
    QAction *m_fechar1;
    QString m_sMensagemTecnica;
};
