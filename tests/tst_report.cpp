/*
 * Checks the action log and the pt-BR report text built from it by running real child processes
 * through TNetwork_Settings::GetDataCMD, with a command table that maps each action to an Emit
 * command line. Each slot installs its own table. init empties the log, and cleanup releases any
 * process still running and clears the table and system overrides, so no slot sees another's runs.
 * TActionLog::ReportLines and the speed lines from TReport::SpeedLines and SpeedReading feed
 * TReport::Text. The tests compare the resulting lines exactly, including their order and how
 * outside text is escaped.
 */
#include "network/Network.ActionLog.h"
#include "network/Network.ElevatedCatalogue.h"
#include "network/Network.Report.h"
#include "network/Network.Settings.h"
#include "platform/Application.h"
#include "platform/Memo.h"
#include "platform/RunProcess.h"
#include "tools/EmitCommand.h"

#include <QtTest>

// FMemo receives the lines a run writes to the panel, so a test can read the English closing line
// from it next to the logged record.
class TestReport : public QObject
{
    Q_OBJECT

    TMemo FMemo;

    // Runs one action as its button would and swallows ERunProcessError, so a program that cannot
    // be started still leaves a record to inspect instead of ending the test.
    void Run(TNetworkType action)
    {
        try {
            TNetwork_Settings::GetDataCMD(action, &FMemo);
        } catch (const ERunProcessError &) {
            // The button's guard shows this as the error box.
        }
    }

private Q_SLOTS:
    // The log is global, so it is emptied before every slot; indexes like records[0] and front()
    // then refer only to this slot's runs.
    void init() { TActionLog::Clear(); }
    // Ends any process left sleeping by a slot so it does not outlive it, then drops the
    // command-table and system overrides so the next slot starts from the defaults.
    void cleanup()
    {
        TNetwork_Settings::ReleaseProcess();
        TNetwork_Settings::SetCommandTable(std::nullopt);
        TElevatedCatalogue::SetSystem(std::nullopt);
    }

    // Every action run is listed in order, with what it ran and how it closed.
    void everyActionWithItsStatus()
    {
        // The Emit arguments choose each outcome: plain output for success, --exit 3 for a nonzero
        // exit, and --sleep-ms 60000 for a run that is still going when the next action starts.
        const QString ok = Emit({"--line", "first line", "--line", "second line"});
        const QString fails = Emit({"--line", "bad", "--exit", "3"});
        const QString longRun = Emit({"--line", "hop 1", "--sleep-ms", "60000"});
        TNetwork_Settings::SetCommandTable(
            TCommandTable{{ntComputerInfo, ok},
                          {ntPingTest, fails},
                          {ntTraceRoute, longRun},
                          {ntShowArpTable, QStringLiteral("quillmar-no-such-program-42")}});
        // Pinning the system to Windows makes the elevated-catalogue actions resolve the same way
        // on any host.
        TElevatedCatalogue::SetSystem(TElevatedCatalogue::TSystem::Windows);
        Run(ntComputerInfo);
        Run(ntPingTest);
        Run(ntTraceRoute); // returns after its 5 s wait, still running
        // ntTestWMIRepo has no table entry; the expectation is a ScriptShown record, coming from
        // the elevated catalogue and not from the table.
        Run(ntTestWMIRepo);
        Run(ntShowArpTable);
        Run(ntClearDNS); // no entry in the table: nothing runs

        // One record per Run call, six in all, in call order; ntClearDNS still gets a record
        // (Idle) even though nothing ran.
        const auto &records = TActionLog::Records();
        QCOMPARE(records.size(), size_t(6));
        using S = TActionLog::TStatus;
        QCOMPARE(records[0].Status, S::Success);
        QCOMPARE(records[0].Output, (std::deque<QString>{"first line", "second line"}));
        QCOMPARE(records[0].CommandLine, ok);
        QCOMPARE(records[1].Status, S::Failed);
        QCOMPARE(records[1].ExitCode, 3);
        // The trace route was still sleeping when the next action ran, so it is marked Replaced,
        // and its duration covers at least the 5 s that Run waited.
        QCOMPARE(records[2].Status, S::Replaced);
        QVERIFY(records[2].DurationMs >= 5000);
        QCOMPARE(records[3].Status, S::ScriptShown);
        QCOMPARE(records[4].Status, S::NotStarted);
        QCOMPARE(records[5].Status, S::Idle);

        // ReportLines takes the moment the report is written; runningActionSaysSo shows it is also
        // the reference for a running action's elapsed time.
        const QStringList lines = TActionLog::ReportLines(QDateTime::currentDateTime());
        const QString text = lines.join(QLatin1Char('\n'));
        // Each record gets a heading numbered from 1 in log order plus its action's label; the
        // index check below confirms heading 1 precedes heading 2 in the text.
        QVERIFY(lines.contains(QStringLiteral("1. Interfaces")));
        QVERIFY(lines.contains(QStringLiteral("Comando: ") + ok));
        QVERIFY(lines.contains(QStringLiteral("  second line")));
        QVERIFY(lines.contains(QStringLiteral("Situação: concluída com sucesso")));
        QVERIFY(lines.contains(QStringLiteral("Situação: falhou (código de saída 3)")));
        QVERIFY(lines.contains(QStringLiteral("3. Contagem de nós ate o destino")));
        QVERIFY(lines.contains(QStringLiteral("Situação: substituída pela ação seguinte antes de terminar")));
        QVERIFY(lines.contains(QStringLiteral("Script: Testar o repositório WMI")));
        // Only the prefix is compared, because the reason after it comes from the system's start
        // error and varies.
        QVERIFY(text.contains(QStringLiteral("Situação: falhou (não foi possível iniciar: ")));
        QVERIFY(text.indexOf(QStringLiteral("1. Interfaces")) < text.indexOf(QStringLiteral("2. Testes de PING")));

        // Where the system has no such script, the log does not claim one was shown.
        TElevatedCatalogue::SetSystem(TElevatedCatalogue::TSystem::Linux);
        // With the Linux catalogue this Windows-only action has no script to show, so it must be
        // logged as NoEquivalent instead of ScriptShown.
        Run(ntRestoreWindowsUpdate);
        QCOMPARE(TActionLog::Records().back().Status, S::NoEquivalent);
        QVERIFY(TActionLog::ReportLines(QDateTime::currentDateTime())
                    .contains(QStringLiteral("Situação: sem equivalente neste sistema; nada a executar")));
    }

    // The panel keeps its "Success!"/"Failed!" closing line; the log says
    // the same in pt-BR, and a command ended by a signal is not logged as an
    // exit code.
    void closingLineInPortuguese_data()
    {
        // Each row gives the Emit arguments, the English closing line the panel must end with, and
        // the pt-BR status the log must give for the same ending.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("logged");
        QTest::newRow("success") << QStringList{"--line", "ok"} << QStringLiteral("Success!")
                                 << QStringLiteral("concluída com sucesso");
        QTest::newRow("exit code") << QStringList{"--exit", "3"} << QStringLiteral("Failed! (exit code 3)")
                                   << QStringLiteral("falhou (código de saída 3)");
#ifndef Q_OS_WIN
        QTest::newRow("signal") << QStringList{"--line", "x", "--raise", "9"} << QStringLiteral("Failed! (signal 9)")
                                << QStringLiteral("falhou (encerrada pelo sinal 9)");
        QTest::newRow("abort") << QStringList{"--raise", "6"} << QStringLiteral("Failed! (signal 6)")
                               << QStringLiteral("falhou (encerrada pelo sinal 6)");
#endif
    }
    void closingLineInPortuguese()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, panel);
        QFETCH(QString, logged);
        TNetwork_Settings::SetCommandTable(TCommandTable{{ntPingTest, Emit(args)}});
        Run(ntPingTest);
        // The closing line is the last thing written to the panel for the run.
        QCOMPARE(FMemo.Lines().last(), panel);
        // front() is the only record, since init emptied the log and this slot runs once.
        QCOMPARE(TActionLog::StatusText(TActionLog::Records().front()), logged);
        QVERIFY(TActionLog::ReportLines(QDateTime::currentDateTime()).contains(QStringLiteral("Situação: ") + logged));
    }

    void runningActionSaysSo()
    {
        // A single long-sleeping action, so the report is built while it is still running.
        TNetwork_Settings::SetCommandTable(
            TCommandTable{{ntTraceRoute, Emit({"--line", "hop", "--sleep-ms", "60000"})}});
        Run(ntTraceRoute);
        // Seven seconds ahead of now, so the run has elapsed time to report in its " até agora"
        // line.
        const QStringList lines = TActionLog::ReportLines(QDateTime::currentDateTime().addSecs(7));
        QVERIFY(lines.contains(QStringLiteral("Situação: ainda em execução")));
        // Filtered rather than compared exactly, because the elapsed figure depends on timing.
        QVERIFY(!lines.filter(QStringLiteral(" até agora")).isEmpty());
        QVERIFY(lines.contains(QStringLiteral("  hop")));
    }

    void outputKeepsTheLastLines()
    {
        const int count = TActionLog::MaxOutputLines + 500;
        TNetwork_Settings::SetCommandTable(TCommandTable{{ntComputerInfo, Emit({"--flood", QString::number(count)})}});
        Run(ntComputerInfo);
        // The record is read only after the process has ended, up to 20 s, so every flood line has
        // been counted before the sizes are checked.
        QTRY_VERIFY_WITH_TIMEOUT(!TNetwork_Settings::FProcess->IsRunning(), 20000);
        const auto &record = TActionLog::Records().front();
        QCOMPARE(record.Output.size(), size_t(TActionLog::MaxOutputLines));
        // OutputDropped counts the lines pushed out of the front of Output, here the 500 oldest.
        QCOMPARE(record.OutputDropped, qint64(500));
        // The oldest lines go; the newest stay.
        QVERIFY(record.Output.front().startsWith(QLatin1String("flood 00000501 ")));
        QVERIFY(record.Output.back().startsWith(QLatin1String("flood 00002500 ")));
        const QStringList lines = TActionLog::ReportLines(QDateTime::currentDateTime());
        // The output heading gives both the kept count and the dropped count when lines were
        // dropped.
        QVERIFY(lines.contains(QStringLiteral("Saída (últimas 2000 linhas; 500 linhas anteriores omitidas):")));
    }

    void reportText_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<TReport::TSpeedFigures>("data");
        QTest::addColumn<QString>("speedLine");
        TReport::TSpeedFigures measured;
        measured.Download = QStringLiteral("95");
        measured.Upload = QStringLiteral("40");
        measured.Latency = QStringLiteral("7");
        measured.DownloadUnit = QStringLiteral("Mbps");
        measured.UploadUnit = QStringLiteral("Mbps");
        measured.IP = QStringLiteral("198.51.100.23");
        measured.Provider = QStringLiteral("Vivo Fibra & Cia");
        measured.Location = QStringLiteral("Campinas, BR");
        measured.Servers = QStringLiteral("Sao Paulo, BR | Rio de Janeiro, BR");
        // The final row is a copy of the partial row with only DownloadFinal set, so any
        // difference in the speed line comes from that flag.
        TReport::TSpeedFigures final = measured;
        final.DownloadFinal = true;
        QTest::newRow("partial reading")
            << true << measured << QStringLiteral("Download: 95 Mbps (parcial: a página ainda media quando foi lida)");
        QTest::newRow("final reading") << true << final << QStringLiteral("Download: 95 Mbps (final)");
        // Both empty-figure rows differ only in the online flag, which chooses between the two
        // "Nenhuma medição" reasons.
        QTest::newRow("offline") << false << TReport::TSpeedFigures{}
                                 << QStringLiteral(
                                        "Nenhuma medição: sem conexão com a Internet quando o programa abriu.");
        QTest::newRow("page failed") << true << TReport::TSpeedFigures{}
                                     << QStringLiteral(
                                            "Nenhuma medição: a página de medição falhou ou não respondeu a tempo.");
    }

    void reportText()
    {
        QFETCH(bool, online);
        QFETCH(TReport::TSpeedFigures, data);
        QFETCH(QString, speedLine);
        TReport::TInputs in;
        // A fixed moment, so the header's date line can be compared exactly, with the day before
        // the month and every field zero-padded.
        in.When = QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7));
        in.Version = QStringLiteral("1.0.0");
        in.Identity = {QStringLiteral("PC-01"), QStringLiteral("ana"), QStringLiteral("Windows 11")};
        in.Connectivity = QStringLiteral("online");
        in.Speed = TReport::SpeedLines(data, online);
        // The log is empty in this slot, so Actions holds only the "Nenhuma ação executada." line
        // checked at the end.
        in.Actions = TActionLog::ReportLines(in.When);
        const QStringList lines = TReport::Text(in).split(QLatin1Char('\n'));
        QCOMPARE(lines.mid(0, 3), (QStringList{"Relatório do atendimento", "Data e hora: 04/03/2026 09:05:07",
                                               "Versão do programa: 1.0.0"}));
        QVERIFY(lines.contains(QStringLiteral("Conectividade: online")));
        // The three lines right after the machine title are the three identity fields in order.
        QCOMPARE(lines.mid(lines.indexOf(QStringLiteral("== Máquina ==")) + 1, 3),
                 (QStringList{"Computador: PC-01", "Usuário: ana", "Sistema: Windows 11"}));
        const qsizetype speed = lines.indexOf(QStringLiteral("== Teste de velocidade =="));
        QVERIFY(speed > 0);
        // The speed section's first line is the one the row expects: the download figure with its
        // mark, or the reason there was no measurement.
        QCOMPARE(lines.value(speed + 1), speedLine);
        // The figures follow the reading's state.
        QCOMPARE(!lines.filter(QStringLiteral("Download: 95 Mbps")).isEmpty(), !data.Download.isEmpty() && online);
        // Sections keep their order: the actions section comes after the speed section.
        QVERIFY(lines.indexOf(QStringLiteral("== Ações executadas ==")) > speed);
        QVERIFY(lines.contains(QStringLiteral("Nenhuma ação executada.")));
    }

    // The answer comes first: diagnosis, connectivity, the speed reading and
    // the machine, each on one line, before any detail.
    void summaryOnTop_data()
    {
        QTest::addColumn<TReport::TSpeedFigures>("data");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("diagnosis");
        QTest::addColumn<QString>("reading");
        TReport::TSpeedFigures measured;
        measured.Download = QStringLiteral("95");
        TReport::TSpeedFigures final = measured;
        final.DownloadFinal = true;
        // A page failure carries its own text, which the summary repeats in parentheses.
        TReport::TSpeedFigures failed;
        failed.Failure = QStringLiteral("a página de medição falhou ao carregar: conexão recusada");
        // NotOpened marks a page that was never opened because the start-up check failed.
        TReport::TSpeedFigures notOpened;
        notOpened.NotOpened = true;
        const QString healthy = QStringLiteral("Diagnóstico: conexão saudável.");
        QTest::newRow("final") << final << true << healthy << QStringLiteral("leitura final");
        QTest::newRow("partial") << measured << true << healthy << QStringLiteral("leitura parcial");
        QTest::newRow("page failed")
            << failed << true << QString()
            << QStringLiteral("nenhuma medição (a página de medição falhou ao carregar: conexão recusada)");
        // Offline outweighs figures: this row has a download value but still reads "nenhuma
        // medição".
        QTest::newRow("offline") << measured << false << QString()
                                 << QStringLiteral(
                                        "nenhuma medição (sem conexão com a Internet quando o programa abriu)");
        QTest::newRow("never opened")
            << notOpened << true << QString()
            << QStringLiteral("nenhuma medição (a verificação de conexão falhou quando o programa abriu e a página de "
                              "medição não foi aberta (a verificação seguinte passou))");
    }
    void summaryOnTop()
    {
        QFETCH(TReport::TSpeedFigures, data);
        QFETCH(bool, online);
        QFETCH(QString, diagnosis);
        QFETCH(QString, reading);
        TReport::TInputs in;
        in.When = QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7));
        in.Version = QStringLiteral("1.0.0");
        in.Identity = {QStringLiteral("PC-01"), QStringLiteral("ana"), QStringLiteral("Windows 11")};
        in.Connectivity = QStringLiteral("online");
        // Rows with an empty diagnosis expect Text to write the "não avaliado" line instead, which
        // is what said holds.
        in.Diagnosis = diagnosis;
        in.Speed = TReport::SpeedLines(data, online);
        // SpeedReading gives the short summary form ("leitura final", "nenhuma medição (...)"),
        // while SpeedLines gives the detailed section.
        in.SpeedReading = TReport::SpeedReading(data, online);
        in.Actions = QStringList{QStringLiteral("Nenhuma ação executada.")};
        const QStringList lines = TReport::Text(in).split(QLatin1Char('\n'));
        const QString said = diagnosis.isEmpty()
                                 ? QStringLiteral("Diagnóstico: não avaliado (o teste \"Qualidade da conexão\" não foi "
                                                  "executado)")
                                 : diagnosis;
        QCOMPARE(lines.mid(3, 6),
                 (QStringList{"", "== Resumo ==", said, "Conectividade: online", "Teste de velocidade: " + reading,
                              "Máquina: PC-01, Windows 11, usuário ana"}));
        // A blank line closes the summary, and the machine section starts right after it at index
        // 10.
        QCOMPARE(lines.value(9), QString());
        QCOMPARE(lines.value(10), QStringLiteral("== Máquina =="));
        // The speed section agrees with the summary.
        const QString speed = lines.value(lines.indexOf(QStringLiteral("== Teste de velocidade ==")) + 1);
        // The summary and the speed section must agree on whether there was a measurement.
        QCOMPARE(speed.startsWith(QStringLiteral("Nenhuma medição: ")), reading.startsWith(QLatin1String("nenhuma")));
    }

    // Text from outside (page fields, names, command output) is one line of
    // the report: it never adds a line, a section or a change of direction.
    void outsideTextStaysOnItsLine_data()
    {
        QTest::addColumn<QString>("outside");
        QTest::addColumn<QString>("shown");
        // Newlines, CR and a right-to-left override inside one field: line breaks become the two
        // characters \n and \r, and other controls become <U+XXXX>, so the forged title and
        // diagnosis stay inside the provider line.
        QTest::newRow("forged section")
            << QStringLiteral("ISP\n\n== Qualidade da conexão ==\nDiagnóstico: conexão saudável.\r\u202E")
            << QStringLiteral("ISP\\n\\n== Qualidade da conexão ==\\nDiagnóstico: conexão saudável.\\r<U+202E>");
        QTest::newRow("bidirectional marks")
            << QStringLiteral("a\u202Ab\u202Bc\u202Cd\u202De\u2066f\u2067g\u2068h\u2069i\u200Ej\u200Fk\u061Cl")
            << QStringLiteral("a<U+202A>b<U+202B>c<U+202C>d<U+202D>e<U+2066>f<U+2067>g<U+2068>h<U+2069>i<U+200E>j"
                              "<U+200F>k<U+061C>l");
        // A tab becomes \t, while the Unicode line and paragraph separators, NEL, ESC, DEL, VT and
        // FF become <U+XXXX> and leave any text after them as is, as in "[31m".
        QTest::newRow("other breaks and controls")
            << QStringLiteral("a\u2028b\u2029c\u0085d\te\x1b[31mf\x7fg\vh\fi")
            << QStringLiteral("a<U+2028>b<U+2029>c<U+0085>d\\te<U+001B>[31mf<U+007F>g<U+000B>h<U+000C>i");
        // Ordinary punctuation, accented letters, the dash and angle brackets go through
        // unchanged.
        QTest::newRow("plain text kept") << QStringLiteral("Vivo Fibra & Cia — São Paulo, BR <ok>")
                                         << QStringLiteral("Vivo Fibra & Cia — São Paulo, BR <ok>");
    }
    void outsideTextStaysOnItsLine()
    {
        QFETCH(QString, outside);
        QFETCH(QString, shown);
        TReport::TSpeedFigures data;
        data.Download = QStringLiteral("95");
        data.DownloadFinal = true;
        data.Provider = outside;
        TReport::TInputs in;
        // The same outside text goes into every place it can reach: identity, connectivity,
        // provider, a link-quality line and action output.
        in.Identity = {outside, outside, outside};
        in.Connectivity = QStringLiteral("limitada (%1)").arg(outside);
        in.Speed = TReport::SpeedLines(data, true);
        in.LinkQuality = QStringList{QStringLiteral("Destino %1 (127.0.0.1)").arg(outside)};
        in.Actions = QStringList{QStringLiteral("  ") + outside};
        const QString text = TReport::Text(in);
        const QStringList lines = text.split(QLatin1Char('\n'));
        QVERIFY(lines.contains(QStringLiteral("Provedor: ") + shown));
        QVERIFY(lines.contains(QStringLiteral("Computador: ") + shown));
        QVERIFY(lines.contains(QStringLiteral("Conectividade: limitada (%1)").arg(shown)));
        QVERIFY(lines.contains(QStringLiteral("Destino %1 (127.0.0.1)").arg(shown)));
        QVERIFY(lines.contains(QStringLiteral("  ") + shown));
        // Only our own section titles, once each, and our one diagnosis line.
        const QStringList sections = lines.filter(QRegularExpression(QStringLiteral("^==")));
        QCOMPARE(sections, (QStringList{"== Resumo ==", "== Máquina ==", "== Teste de velocidade ==",
                                        "== Qualidade da conexão ==", "== Ações executadas =="}));
        // Only the summary's own diagnosis line may start with "Diagnóstico:"; the forged one must
        // stay escaped inside its field.
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^Diagnóstico:"))).size(), 1);
        // Every character of the whole report is checked: LF is the only control left, with no
        // DEL, no C1 control, no bidirectional mark or isolate and no line or paragraph separator;
        // a failure prints the code point in hex.
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            QVERIFY2(u == '\n' ||
                         (u >= 0x20 && u != 0x7F && !(u >= 0x80 && u < 0xA0) && !(u >= 0x202A && u <= 0x202E) &&
                          !(u >= 0x2066 && u <= 0x2069) && u != 0x200E && u != 0x200F && u != 0x2028 && u != 0x2029),
                     qPrintable(QString::number(u, 16)));
        }
    }

    // The page's own fallback word for a missing field is not ours: the
    // report says "desconhecido".
    void missingFieldsInPortuguese()
    {
        // Only IP is set, to the page's word "Unknown", while Provider, Location and Servers stay
        // empty; all four must read "desconhecido", so both cases produce the same text.
        TReport::TSpeedFigures data;
        data.Download = QStringLiteral("95");
        data.DownloadFinal = true;
        data.IP = QStringLiteral("Unknown");
        const QStringList lines = TReport::SpeedLines(data, true);
        for (const char *line :
             {"IP: desconhecido", "Provedor: desconhecido", "Localização: desconhecido", "Servidores: desconhecido"})
            QVERIFY2(lines.contains(QString::fromUtf8(line)), line);
    }

    // The summary's diagnosis is the last finished link-quality test's.
    void latestDiagnosisFromTheLog()
    {
        // Empty before any link-quality test has run in this slot.
        QCOMPARE(TActionLog::LatestDiagnosis(), QString());
        // The ping test also prints a "Diagnóstico:" line, so the check shows that only the
        // link-quality action's output supplies the diagnosis.
        TNetwork_Settings::SetCommandTable(
            TCommandTable{{ntLinkQualityTest, Emit({"--line", "Diagnóstico: problema de DNS.", "--line", "x"})},
                          {ntPingTest, Emit({"--line", "Diagnóstico: forjado."})}});
        Run(ntLinkQualityTest);
        // Each run is waited out before the next starts; starting the next while this one runs
        // would mark it Replaced, as everyActionWithItsStatus shows.
        QTRY_VERIFY_WITH_TIMEOUT(!TNetwork_Settings::FProcess->IsRunning(), 10000);
        Run(ntPingTest);
        QTRY_VERIFY_WITH_TIMEOUT(!TNetwork_Settings::FProcess->IsRunning(), 10000);
        QCOMPARE(TActionLog::LatestDiagnosis(), QStringLiteral("Diagnóstico: problema de DNS."));
    }

    // The speed figures as the page printed them, each with its unit and
    // marked final or partial on its own; the estimate named as such; a
    // figure the page did not print has no unit; both latencies.
    void speedFigureLines_data()
    {
        QTest::addColumn<TReport::TSpeedFigures>("data");
        QTest::addColumn<QStringList>("lines");
        TReport::TSpeedFigures figures;
        figures.Download = QStringLiteral("870");
        figures.DownloadUnit = QStringLiteral("Kbps");
        figures.Upload = QStringLiteral("350");
        figures.UploadUnit = QStringLiteral("Kbps");
        figures.Latency = QStringLiteral("48");
        figures.UnloadedLatency = QStringLiteral("12");
        figures.DownloadFinal = true;
        figures.UploadFinal = true;
        QTest::newRow("both final, both latencies")
            << figures
            << QStringList{"Download: 870 Kbps (final)", "Upload: 350 Kbps (final)", "Latência com carga: 48 ms",
                           "Latência sem carga: 12 ms"};

        // Decimal separators go through as the page printed them, point or comma, and "Unknown"
        // unloaded latency drops its line instead of printing desconhecido.
        TReport::TSpeedFigures decimals = figures;
        decimals.Download = QStringLiteral("1.2");
        decimals.DownloadUnit = QStringLiteral("Gbps");
        decimals.Upload = QStringLiteral("7,5");
        decimals.UploadUnit = QStringLiteral("Mbps");
        decimals.UploadFinal = false;
        decimals.UnloadedLatency = QStringLiteral("Unknown");
        QTest::newRow("final download, partial upload, no unloaded latency")
            << decimals
            << QStringList{"Download: 1.2 Gbps (final)",
                           "Upload: 7,5 Mbps (parcial: a página ainda media quando foi lida)",
                           "Latência com carga: 48 ms"};

        // UploadEstimated moves the mark into the label, "Upload (estimativa)", with no final or
        // partial suffix, even though UploadFinal stays true from figures.
        TReport::TSpeedFigures estimate = figures;
        estimate.Download = QStringLiteral("100");
        estimate.DownloadUnit = QStringLiteral("Mbps");
        estimate.DownloadFinal = false;
        estimate.Upload = QStringLiteral("2");
        estimate.UploadUnit = QStringLiteral("Mbps");
        estimate.UploadEstimated = true;
        QTest::newRow("estimated upload")
            << estimate
            << QStringList{"Download: 100 Mbps (parcial: a página ainda media quando foi lida)",
                           "Upload (estimativa): 2 Mbps", "Latência com carga: 48 ms", "Latência sem carga: 12 ms"};

        // All four figures are the page's "Unknown" and no unit is set; the loaded latency keeps
        // its line as desconhecido, while the unloaded one has no line at all.
        TReport::TSpeedFigures missing;
        missing.Download = QStringLiteral("Unknown");
        missing.Upload = QStringLiteral("Unknown");
        missing.Latency = QStringLiteral("Unknown");
        missing.UnloadedLatency = QStringLiteral("Unknown");
        QTest::newRow("figures the page did not print")
            << missing
            << QStringList{"Download: desconhecido", "Upload: desconhecido", "Latência com carga: desconhecido"};
    }
    void speedFigureLines()
    {
        QFETCH(TReport::TSpeedFigures, data);
        QFETCH(QStringList, lines);
        // The expected run of lines is found by its first line and compared as a block, so other
        // lines in the section do not matter.
        const QStringList speed = TReport::SpeedLines(data, true);
        const qsizetype first = speed.indexOf(lines.first());
        QVERIFY2(first >= 0, qPrintable(speed.join(QLatin1Char('\n'))));
        QCOMPARE(speed.mid(first, lines.size()), lines);
        // The latency count must match, so a latency line that the row leaves out cannot appear
        // anywhere in the section.
        QVERIFY(speed.filter(QStringLiteral("Latência")).size() == lines.filter(QStringLiteral("Latência")).size());
    }
};

QTEST_MAIN(TestReport)
#include "tst_report.moc"
