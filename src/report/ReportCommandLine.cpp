#include "report/ReportCommandLine.h"

#include "forms/NumEdit.h"
#include "platform/core/InterruptionScope.h"
#include "platform/core/Interrupted.h"
#include "platform/text/Conversions.h"
#include "platform/ui/ModuleApplication.h"
#include "report/RAnaliticoCompra.h"
#include "report/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHash>
#include <QScopeGuard>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

using korva::forms::TNumEdit;

namespace {

// Every message goes out under the program's name, as command-line tools say theirs.
void erro(const QString &text)
{
    std::fprintf(stderr, "%s: %s\n", QCoreApplication::applicationName().toUtf8().constData(),
                 text.toUtf8().constData());
}

// Thrown when an option cannot be read; the text says which.
struct OpcaoInvalida {
    QString text;
};

struct Opcoes {
    QString arquivo;
    QHash<QString, QString> valores;
    bool suprimir = true;
};

Opcoes lerOpcoes(const QStringList &arguments)
{
    static const QStringList comValor = {"--report-pdf", "--inicio",    "--fim",       "--empresa",
                                         "--fornecedor", "--familia",   "--grupo",     "--material",
                                         "--categoria",  "--moeda",     "--compras",   "--agrupar"};
    Opcoes opcoes;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("--nao-suprimir")) {
            opcoes.suprimir = false;
        } else if (comValor.contains(a)) {
            if (i + 1 >= arguments.size())
                throw OpcaoInvalida{QStringLiteral("%1 needs a value").arg(a)};
            opcoes.valores.insert(a, arguments[++i]);
        } else {
            throw OpcaoInvalida{QStringLiteral("unknown option: %1").arg(a)};
        }
    }
    opcoes.arquivo = opcoes.valores.value(QStringLiteral("--report-pdf"));
    if (opcoes.arquivo.isEmpty())
        throw OpcaoInvalida{QStringLiteral("--report-pdf FILE is required")};
    return opcoes;
}

int escolha(const Opcoes &opcoes, const QString &option, const QStringList &words, int absent)
{
    if (!opcoes.valores.contains(option))
        return absent;
    const int index = int(words.indexOf(opcoes.valores.value(option)));
    if (index < 0)
        throw OpcaoInvalida{QStringLiteral("%1 takes one of: %2").arg(option, words.join(QLatin1Char('|')))};
    return index;
}

QDate data(const Opcoes &opcoes, const QString &option)
{
    if (!opcoes.valores.contains(option))
        return QDate::currentDate();
    const QDate date = QDate::fromString(opcoes.valores.value(option), QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        throw OpcaoInvalida{QStringLiteral("%1 takes a date dd/mm/yyyy").arg(option)};
    return date;
}

// A code: decimal digits only, within the 32-bit codes the window takes; 0 (all) when absent.
// "nan", "1.5" or "4e-320" would otherwise read as a number and filter by something else.
qint32 codigo(const Opcoes &opcoes, const QString &option)
{
    const QString text = opcoes.valores.value(option, QStringLiteral("0"));
    const bool digits = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= u'0' && c <= u'9';
    });
    const std::optional<qint32> value = digits ? korva::text::tryParseInteger(text) : std::nullopt;
    if (!value)
        throw OpcaoInvalida{QStringLiteral("%1 takes a whole number from 0 to %2 (0 for all)")
                                .arg(option)
                                .arg(std::numeric_limits<qint32>::max())};
    return *value;
}

// The codes in the window's tab order, each checked as leaving its field would.
struct Codigo {
    const char *option;
    TNumEdit *(TF_RAnaliticoCompra::*edit)() const;
    void (TF_RAnaliticoCompra::*check)(QObject *);
};
const Codigo kCodigos[] = {
    {"--fornecedor", &TF_RAnaliticoCompra::Edit_Fornecedor, &TF_RAnaliticoCompra::Edit_FornecedorExit},
    {"--familia", &TF_RAnaliticoCompra::Edit_Familia, &TF_RAnaliticoCompra::Edit_FamiliaExit},
    {"--grupo", &TF_RAnaliticoCompra::Edit_Grupo, &TF_RAnaliticoCompra::Edit_GrupoExit},
    {"--material", &TF_RAnaliticoCompra::Edit_Material, &TF_RAnaliticoCompra::Edit_MaterialExit},
    {"--categoria", &TF_RAnaliticoCompra::Edit_Categoria, &TF_RAnaliticoCompra::Edit_CategoriaExit},
    {"--moeda", &TF_RAnaliticoCompra::edtMoeda, &TF_RAnaliticoCompra::edtMoedaExit},
};

} // namespace

int ReportCommandLine::run(const QStringList &arguments)
{
    Opcoes opcoes;
    int compras = 0, quebra = 0;
    QDate inicio, fim;
    qint32 empresa = 0;
    std::vector<qint32> codigos;
    try {
        opcoes = lerOpcoes(arguments);
        compras = escolha(opcoes, QStringLiteral("--compras"),
                          {QStringLiteral("estoque"), QStringLiteral("aplicacao"), QStringLiteral("ambas")}, 2);
        quebra = escolha(opcoes, QStringLiteral("--agrupar"),
                         {QStringLiteral("fornecedor"), QStringLiteral("material"), QStringLiteral("familia"),
                          QStringLiteral("nenhum")},
                         3);
        inicio = data(opcoes, QStringLiteral("--inicio"));
        fim = data(opcoes, QStringLiteral("--fim"));
        empresa = codigo(opcoes, QStringLiteral("--empresa"));
        for (const Codigo &c : kCodigos)
            codigos.push_back(codigo(opcoes, QString::fromUtf8(c.option)));
    } catch (const OpcaoInvalida &invalid) {
        erro(invalid.text);
        return 2;
    }

    // Ctrl+C or a scheduler's SIGTERM stops the run at the next page and leaves no file.
    const korva::InterruptionScope interruptible;
    try {
        // Owned by the module's hidden window when there is a module application.
        std::unique_ptr<TF_RAnaliticoCompra> own;
        TF_RAnaliticoCompra *form = nullptr;
        if (korva::ui::ModuleApplication *application = korva::ui::ModuleApplication::of(nullptr))
            form = application->createForm<TF_RAnaliticoCompra>();
        else
            form = (own = std::make_unique<TF_RAnaliticoCompra>()).get();
        const auto release = qScopeGuard([&] {
            if (!own)
                form->deleteLater();
        });
        QStringList recusas;
        form->setMensagens([&recusas](const QString &text) { recusas << text; });

        form->FormShow(form);
        // The window offers only the companies the user may see; the command line names one.
        if (form->DBLookupComboEmpresa()->findData(double(empresa)) < 0) {
            erro(QStringLiteral("--empresa %1: there is no such company, or the user may not see it").arg(empresa));
            return 1;
        }
        form->setEmpresaSelecionada(empresa);
        form->AdrockDateTimeEdit1()->setDate(inicio);
        form->AdrockDateTimeEdit2()->setDate(fim);
        form->cxRadioGroup1()->setItemIndex(compras);
        form->cxRGQuebra()->setItemIndex(quebra);
        form->CHK_Suprimir()->setChecked(opcoes.suprimir);

        for (size_t i = 0; i < codigos.size(); ++i) {
            TNumEdit *edit = (form->*kCodigos[i].edit)();
            if (codigos[i] == 0)
                edit->clear();
            else
                edit->setValue(codigos[i]);
        }
        for (const Codigo &c : kCodigos) {
            (form->*c.check)(nullptr);
            if (!recusas.isEmpty()) {
                erro(recusas.first());
                return 1;
            }
        }
        if (!form->gerar_relatorio(TF_RAnaliticoCompra::Destino::ArquivoPdf, opcoes.arquivo)) {
            erro(recusas.value(0, QStringLiteral("The report was not written")));
            return 1;
        }
        return 0;
    } catch (const korva::Interrupted &interrupted) {
        erro(QStringLiteral("%1: %2 was not written").arg(interrupted.message(), opcoes.arquivo));
        return 128 + interrupted.signal();
    } catch (const std::exception &failure) {
        erro(QString::fromUtf8(failure.what()));
        return 1;
    }
}
