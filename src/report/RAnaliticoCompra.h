#pragma once

#include "forms/PrintForm5.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QToolButton;

namespace korva::db {
class Query;
}
namespace korva::forms {
class TNumEdit;
}
namespace korva::report {
class AnaliticoLayouts;
class RadioGroup;
} // namespace korva::report

// "Relatório Analítico de Entradas": the filter window of the analytical goods-received
// report, its code checks and lookups, its queries and layouts, and the run that sends a
// layout to the preview, the printer or a PDF file.
class TF_RAnaliticoCompra : public korva::forms::TF_Print_Form5 {
    Q_OBJECT

public:
    enum class Destino { Tela, Impressora, ArquivoPdf };

    explicit TF_RAnaliticoCompra(QWidget *parent = nullptr);
    ~TF_RAnaliticoCompra() override;

    // Controls, by their component names.
    QComboBox *DBLookupComboEmpresa() const { return m_empresa; }
    QDateEdit *AdrockDateTimeEdit1() const { return m_inicio; }
    QDateEdit *AdrockDateTimeEdit2() const { return m_fim; }
    korva::forms::TNumEdit *Edit_Fornecedor() const { return m_fornecedor; }
    korva::forms::TNumEdit *Edit_Familia() const { return m_familia; }
    korva::forms::TNumEdit *Edit_Grupo() const { return m_grupo; }
    korva::forms::TNumEdit *Edit_Material() const { return m_material; }
    korva::forms::TNumEdit *Edit_Categoria() const { return m_categoria; }
    korva::forms::TNumEdit *edtMoeda() const { return m_moeda; }
    QToolButton *b_fornecedor() const { return m_bFornecedor; }
    QToolButton *b_familia() const { return m_bFamilia; }
    QToolButton *b_grupo() const { return m_bGrupo; }
    QToolButton *b_material() const { return m_bMaterial; }
    QToolButton *b_objeto_custo() const { return m_bCategoria; }
    QToolButton *btnMoeda() const { return m_bMoeda; }
    QLabel *Label_Fornecedor() const { return m_lFornecedor; }
    QLabel *Label_Familia() const { return m_lFamilia; }
    QLabel *Label_Grupo() const { return m_lGrupo; }
    QLabel *Label_Material() const { return m_lMaterial; }
    QLabel *Label_Categoria() const { return m_lCategoria; }
    QLabel *lblDescMoeda() const { return m_lMoeda; }
    korva::report::RadioGroup *cxRadioGroup1() const { return m_compras; }
    korva::report::RadioGroup *cxRGQuebra() const { return m_quebra; }
    QCheckBox *CHK_Suprimir() const { return m_suprimir; }

    // Queries and layouts.
    const QStringList &QSQL() const { return m_qsql; }
    korva::db::Query &Q_Relatorio() const { return *m_relatorio; }
    korva::db::Query &qryCifras() const { return *m_cifras; }
    korva::db::Query &Q_ContasRelatorio() const { return *m_contas; }
    korva::db::Query &Q_Empresa() const { return *m_empresas; }
    korva::report::AnaliticoLayouts &layouts() const { return *m_layouts; }

    // The selected company key (0: all permitted companies); it stays set when the list does
    // not hold it.
    double empresaSelecionada() const { return m_empresaKey; }
    void setEmpresaSelecionada(double codigo);

    void FormShow(QObject *sender) override;
    void B_VisualizaClick(QObject *sender) override;
    void B_ImprimeClick(QObject *sender) override;

    void Edit_FornecedorExit(QObject *sender);
    void Edit_FamiliaExit(QObject *sender);
    void Edit_GrupoExit(QObject *sender);
    void Edit_MaterialExit(QObject *sender);
    void Edit_CategoriaExit(QObject *sender);
    void edtMoedaExit(QObject *sender);

    void b_fornecedorClick(QObject *sender);
    void b_familiaClick(QObject *sender);
    void b_grupoClick(QObject *sender);
    void b_materialClick(QObject *sender);
    void b_objeto_custoClick(QObject *sender);
    void btnMoedaClick(QObject *sender);

    // Binds the filters, checks for rows and sends the chosen layout to `destino` (a PDF file
    // goes to `arquivo`). Returns false when it stopped at one of its two refusals (the
    // message has been shown) or the output was cancelled.
    bool gerar_relatorio(Destino destino, const QString &arquivo = QString());

    // The cost accounts of the note of Q_Relatorio's current row, ", "-separated.
    QString listar_contas();

    // Where the window's messages go instead of a message box (a run without a display); a
    // receiver that is not set puts the boxes back.
    using Mensagens = std::function<void(const QString &text)>;
    void setMensagens(Mensagens receiver) { m_mensagens = std::move(receiver); }

    // Whether listar_contas remembers each note's accounts for the rest of a run, reading those
    // of many notes in one query, instead of one query per row. On by default.
    bool lembrarContas = true;
    // Notes whose accounts one query reads at most (an Oracle IN list takes up to 1,000); a
    // count outside 1 to kNotasPorConsulta is taken as the nearest end.
    static constexpr int kNotasPorConsulta = 1000;
    int notasPorConsulta = kNotasPorConsulta;
    // Account queries issued since the last run started (for measurements).
    int consultasContas() const { return m_consultasContas; }

private:
    void criarControles();
    korva::forms::TNumEdit *codigoEdit(const QString &name, const QString &labelText, QToolButton *&button,
                                       QLabel *&nameLabel, const QString &allText, int row);
    // The window's message box with its caption (the standard one of the icon when `caption`
    // is null) and one OK button.
    void mensagem(const QString &text, int icon, const QString &caption);
    // Puts the focus back into a field whose check failed, when it can take it.
    static void voltarFoco(QWidget *field);
    // The code check of a plain code field: the name from `table`, or the not-found message.
    void checarCodigo(korva::forms::TNumEdit *edit, QLabel *nameLabel, const QString &table, const QString &field,
                      const QString &keyColumn, const QString &extraCondition, const QString &notFound,
                      const QString &allText);
    // A lookup through F_PesquisaGlobal: the focus goes to the code field, the dialog opens over
    // `lines` (with `bind` setting their parameters) and a chosen code is checked at once.
    void pesquisar(korva::forms::TNumEdit *edit, const QStringList &lines,
                   const std::function<void(korva::db::Query &)> &bind, void (TF_RAnaliticoCompra::*exit)(QObject *),
                   QObject *sender);
    void preencherCabecalho(int quebra);
    // listar_contas with remembering on: the note's remembered text, or the texts of it and of
    // the other unknown notes of the rows held after it, read in one query.
    QString contasLembradas(qint64 nota);
    void prepararMoedas();

    QComboBox *m_empresa = nullptr;
    QDateEdit *m_inicio = nullptr;
    QDateEdit *m_fim = nullptr;
    korva::forms::TNumEdit *m_fornecedor = nullptr;
    korva::forms::TNumEdit *m_familia = nullptr;
    korva::forms::TNumEdit *m_grupo = nullptr;
    korva::forms::TNumEdit *m_material = nullptr;
    korva::forms::TNumEdit *m_categoria = nullptr;
    korva::forms::TNumEdit *m_moeda = nullptr;
    QToolButton *m_bFornecedor = nullptr;
    QToolButton *m_bFamilia = nullptr;
    QToolButton *m_bGrupo = nullptr;
    QToolButton *m_bMaterial = nullptr;
    QToolButton *m_bCategoria = nullptr;
    QToolButton *m_bMoeda = nullptr;
    QLabel *m_lFornecedor = nullptr;
    QLabel *m_lFamilia = nullptr;
    QLabel *m_lGrupo = nullptr;
    QLabel *m_lMaterial = nullptr;
    QLabel *m_lCategoria = nullptr;
    QLabel *m_lMoeda = nullptr;
    korva::report::RadioGroup *m_compras = nullptr;
    korva::report::RadioGroup *m_quebra = nullptr;
    QCheckBox *m_suprimir = nullptr;
    double m_empresaKey = 0;

    QStringList m_qsql;
    std::unique_ptr<korva::db::Query> m_relatorio;
    std::unique_ptr<korva::db::Query> m_cifras;
    std::unique_ptr<korva::db::Query> m_contas;
    std::unique_ptr<korva::db::Query> m_contasNotas; // the accounts of many notes at once
    std::unique_ptr<korva::db::Query> m_empresas;
    std::unique_ptr<korva::report::AnaliticoLayouts> m_layouts;

    // What listar_contas remembers during one run.
    Mensagens m_mensagens;
    std::optional<qint32> m_empresaAtual;
    QHash<qint64, QString> m_contasNota;
    // The rows of Q_Relatorio before this one have been looked at for notes to read: the next
    // look starts here, so a run looks at each row once.
    qsizetype m_contasVistasAte = 0;
    int m_consultasContas = 0;
};
