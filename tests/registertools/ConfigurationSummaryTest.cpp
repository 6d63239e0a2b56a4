/*
 * Checks the configuration summary written to a register dump file for simulated units of several
 * types and software versions. The Summary helper writes one summary with a fixed slave address
 * and serial number, counting its progress steps and cancelling once a set count is reached. It
 * then reads the file back as rows of tab-separated cells, without the closing row. Tests compare
 * the first cells of rows to see which sections and rows appear. They set or fail registers on the
 * simulator to steer the sections that depend on them.
 */
#include "device/UnitTypes.h"
#include "registertools/ConfigurationSummary.h"
#include "registertools/DumpSimFixture.h"

namespace {

class ConfigurationSummaryTest : public DumpSimTest {
 protected:
  // The summary's lines, each split into its tab-separated cells.
  QList<QStringList> Summary(bool tabSeparated = true) {
    // true writes tab-separated cells, false fixed-width ones, as FixedWidthCellsCutLongTexts
    // shows.
    gTextManager().SetExcelFormat(tabSeparated);
    EXPECT_TRUE(gTextManager().CreateRegDumpFile(Path("summary.txt")));
    // steps is reset for each summary. The first callback counts a step, and the second asks to
    // cancel once steps reaches cancelAfterSteps, so the default of 1000 never cancels.
    steps = 0;
    DumpConfigurationSummary({[this] { ++steps; }, [this] { return steps >= cancelAfterSteps; }},
                             {QStringLiteral("7"), QStringLiteral("555111")});
    EXPECT_TRUE(gTextManager().CloseRegDumpFile());
    raw = Read(Path("summary.txt"));
    QList<QStringList> rows;
    for (const QByteArray& line : Lines(raw)) rows << QString::fromLatin1(line).split(u'\t');
    rows.removeLast();  // the closing row
    return rows;
  }
  static QStringList FirstCells(const QList<QStringList>& rows) {
    QStringList first;
    for (const QStringList& row : rows) first << row.first();
    return first;
  }
  // The row whose first cell is the label (the first such row).
  static QStringList RowOf(const QList<QStringList>& rows, const QString& label) {
    // An empty list means no row has that label.
    for (const QStringList& row : rows)
      if (row.first() == label) return row;
    return {};
  }
  static QString Formatted(int16_t reg, const QString& format) {
    // Formats a register's current simulated value the way the summary does, so expectations
    // follow the data rather than fixed texts.
    return gTextManager().FormatValue(reg, gDatabase().GetValue(reg), format);
  }

  int steps = 0;
  int cancelAfterSteps = 1000;
  QByteArray raw;
};

}  // namespace

TEST_F(ConfigurationSummaryTest, FirstSectionsFollowUnitTypeAndVersion) {
  const QString identityVeltrix = "Slave address:|Basic unit type:|Basic h/w type:|Extended h/w type:|Software type:|";
  const QString kBlock = "K factors:||K0|K1|K2|K18|K19|";
  const QString calAndOutputs = "Latest cal:||Analogue outputs:||Variable|4mA value|20mA value|";
  const struct {
    int32_t unit;
    int16_t version;
    QString coefficients;  // first cells from "Coefficients:" to the end of the analogue outputs
    QString factorRow;     // the cells of the first factor row of the last factor block
  } cases[] = {
      {kUnitVS31Dynamic, 108, "Coefficients:|V factors:||V0|V1|V2||" + calAndOutputs, "V0|||#|"},
      {kUnitVS31Dynamic, 109, "Coefficients:|V factors:||V0|V1|V2||" + calAndOutputs, "V0|||#|#"},
      {kUnitVS31Dynamic, 110, "Coefficients:|V factors:||V0|V1|V2||" + calAndOutputs, "V0|#||#|#"},
      {kUnitLegacy, 108,
       "Coefficients:|" + kBlock + "K20A|K20B|K21A|K21B||" + calAndOutputs +
           "|Pulse output type:||Alarms:|Untriggered level:|Coverage:|!      system error|User alarm:|||",
       "K21B|#|#"},
      {kUnitTR21MediumQ, 108, "Coefficients:|" + kBlock + "|kV factors:||kV4|kV5|kV6||" + calAndOutputs, "kV4|#|#|"},
      {kUnitTR21MediumQ, 107, "Coefficients:|" + kBlock + "|" + calAndOutputs, "K19|#|#"},
      {kUnitVS31Lenvara, 108,
       "Coefficients:|" + kBlock + "|kV factors:||kV4|kV5|kV6||V factors:||V0|V1|V2||" + calAndOutputs, "V0|#|#|#|#"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.unit << " " << c.version);
    Connect(c.unit, c.version);
    const QList<QStringList> rows = Summary();
    const QStringList first = FirstCells(rows);
    // The section between Coefficients: and Temperature: is the one that varies by unit and
    // version.
    const qsizetype coefficients = first.indexOf("Coefficients:");
    const qsizetype temperature = first.indexOf("Temperature:");
    ASSERT_GT(temperature, coefficients);
    // Every unit but the legacy one has an Extended h/w type row in the identity block.
    EXPECT_EQ(
        first.mid(0, coefficients).join(u'|').toStdString(),
        (c.unit == kUnitLegacy ? "Slave address:|Basic unit type:|Basic h/w type:|Software type:|" : identityVeltrix)
            .toStdString());
    EXPECT_EQ(first.mid(coefficients, temperature - coefficients).join(u'|').toStdString(),
              c.coefficients.toStdString());
    // Each value cell as "#", to compare the layout of a factor row.
    const QString lastFactor = c.factorRow.section(u'|', 0, 0);
    QStringList cells = RowOf(rows, lastFactor);
    for (qsizetype i = 1; i < cells.size(); ++i)
      if (!cells[i].isEmpty()) cells[i] = "#";
    EXPECT_EQ(cells.join(u'|').toStdString(), c.factorRow.toStdString());
    // The Analogue outputs row has one more cell for the legacy unit: 5 cells against 4.
    EXPECT_EQ(RowOf(rows, "Analogue outputs:").size(), (c.unit == kUnitLegacy ? 3 : 2) + 2);
    // Thirteen steps run in every case, as no cancel is due.
    EXPECT_EQ(steps, 13);
  }
}

TEST_F(ConfigurationSummaryTest, IdentityRowsOfDynamicViscometerAndOlderVeltrix) {
  Connect(kUnitVS31Dynamic, 108);
  QList<QStringList> rows = Summary();
  // The slave address and serial number come from the helper's second argument.
  EXPECT_EQ(rows[0], (QStringList{"Slave address:", "7", "", "Serial number:", "555111"}));
  EXPECT_EQ(rows[1], (QStringList{"Basic unit type:", "Veltrix fork"}));
  EXPECT_EQ(rows[2], (QStringList{"Basic h/w type:", "Veltrix fork baseboard"}));
  EXPECT_EQ(rows[4].mid(0, 4), (QStringList{"Software type:", "Normal mode / API", "", "Software version:"}));

  Connect(kUnitTR21MediumQ, 107);
  rows = Summary();
  // The extended hardware row shows the unit type's description.
  EXPECT_EQ(RowOf(rows, "Extended h/w type:"),
            (QStringList{"Extended h/w type:", UnitTypeDescription(kUnitTR21MediumQ, false)}));
}

TEST_F(ConfigurationSummaryTest, FixedWidthCellsCutLongTexts) {
  Connect(kUnitLegacy, 108);
  Summary(false);
  // A text too long for its fixed-width cell is cut and ends in an underscore.
  EXPECT_TRUE(Lines(raw).contains("Basic h/w type: Veltrix tube ba_")) << raw.toStdString();
}

TEST_F(ConfigurationSummaryTest, CancelDuringFirstSectionEndsAfterIt) {
  Connect(kUnitTR21Standard, 108);
  // Cancel is asked for once one step has run, so the summary stops after the first section.
  cancelAfterSteps = 1;
  const QList<QStringList> rows = Summary();
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(FirstCells(rows).last(), "");  // section 1's closing empty row
  EXPECT_FALSE(FirstCells(rows).contains("Coefficients:"));
}

TEST_F(ConfigurationSummaryTest, LastSectionFollowsOnceTheTwelfthHasRun) {
  Connect(kUnitTR21Standard, 108);
  // With cancel due at 12 steps the thirteenth still runs, so a cancel after the twelfth section
  // stops nothing.
  cancelAfterSteps = 12;
  const QList<QStringList> rows = Summary();
  EXPECT_EQ(steps, 13);
  EXPECT_FALSE(RowOf(rows, "PRT factor:").isEmpty());
}

TEST_F(ConfigurationSummaryTest, ReferralMethodChoosesApiOrMatrixBlock) {
  Connect(kUnitFQ11, 108);
  // Register 49 picks the referral method: 1 gives the API block and 2 the matrix block, as the
  // Ref density calc row shows.
  sim.SetRegister(1, 49, 1);
  QList<QStringList> rows = Summary();
  EXPECT_EQ(RowOf(rows, "Ref density calc:"), (QStringList{"Ref density calc:", "API"}));
  const QStringList first = FirstCells(rows);
  const qsizetype api = first.indexOf("Ref density API:");
  ASSERT_GE(api, 0);
  EXPECT_EQ(first.mid(api, 6),
            (QStringList{"Ref density API:", "Product type", Formatted(0, ""), "", "Referral temperature:", ""}));
  EXPECT_EQ(rows[api + 4].size(), 5);  // temperature, pressure and the closing empty cell
  EXPECT_EQ(first[api + 6], "Special function:");
  EXPECT_FALSE(first.contains("Ref density matrix:"));

  const struct {
    int32_t index;
    QString reference;
  } matrix[] = {{3, Formatted(150, "2F")}, {0, Formatted(147, "2F")}, {5, "???"}, {-1, "???"}};
  for (const auto& m : matrix) {
    SCOPED_TRACE(m.index);
    sim.SetRegister(1, 49, 2);
    sim.SetRegister(1, 27, m.index);
    rows = Summary();
    EXPECT_EQ(RowOf(rows, "Ref density calc:"), (QStringList{"Ref density calc:", "Matrix"}));
    const QStringList cells = FirstCells(rows);
    const qsizetype title = cells.indexOf("Ref density matrix:");
    ASSERT_GE(title, 0);
    EXPECT_EQ(rows[title + 1].size(), 5);
    // The reference row comes eight rows after the matrix title, then one blank row before Special
    // function:.
    EXPECT_EQ(rows[title + 8], (QStringList{"Ref temperature: ", m.reference}));
    EXPECT_EQ(cells[title + 9], "");
    EXPECT_EQ(cells[title + 10], "Special function:");
    EXPECT_EQ(steps, 13);
  }
}

TEST_F(ConfigurationSummaryTest, DynamicViscometerSectionsLeaveOutWhatItLacks) {
  Connect(kUnitVS31Dynamic, 111);
  const QList<QStringList> rows = Summary();
  const QStringList first = FirstCells(rows);
  for (const char* absent : {"Pressure:", "Special function:", "Scale:", "Offset:", "Product type",
                             "Alarms:", "K factors:", "kV factors:", "Referred viscosity:", "Current value:"}) {
    if (QString(absent) == "Current value:") continue;  // present in other sections
    EXPECT_FALSE(first.contains(absent)) << absent;
  }
  EXPECT_EQ(first.mid(first.indexOf("Referred density:"), 8),
            (QStringList{"Referred density:", "API ref density:", "API ref temperature:", "", "Ref density API:", "",
                         "Referral temperature:", ""}));
  // The Referral temperature row here has three cells.
  EXPECT_EQ(RowOf(rows, "Referral temperature:").size(), 3);
  // The summary ends with the line density source and a blank row.
  EXPECT_EQ(first.mid(first.size() - 2), (QStringList{"Line dens src:", ""}));
  EXPECT_EQ(RowOf(rows, "V factors:"),
            (QStringList{"V factors:", "Rng1 Current", "Rng1 Protected", "Rng2 Current", "Rng2 Protected"}));
}

TEST_F(ConfigurationSummaryTest, LegacyTransducerFactorsAreThePrtRowOnly) {
  Connect(kUnitLegacy, 108);
  const QStringList first = FirstCells(Summary());
  // For the legacy unit, the last section holds only the PRT factor row between blanks.
  EXPECT_EQ(first.mid(first.size() - 3), (QStringList{"", "PRT factor:", ""}));
}

TEST_F(ConfigurationSummaryTest, SpecialFunctionTypeCountsItsLowSixteenBits) {
  Connect(kUnitTR21Standard, 108);
  // 6 + (3 << 16) is 196614; its low 16 bits are 6, so it counts as quadratic like 6 itself, while
  // 2 does not.
  for (const int32_t type : {6, 6 + (3 << 16), 2}) {
    SCOPED_TRACE(type);
    sim.SetRegister(1, 6, type);
    const QList<QStringList> rows = Summary();
    const bool quadratic = (type & 0xFFFF) == 6;
    EXPECT_EQ(FirstCells(rows).contains("Quadratic params:"), quadratic);
    EXPECT_EQ(FirstCells(rows).contains("Densities:"), !quadratic);
    const QStringList first = FirstCells(rows);
    const qsizetype row4 = first.indexOf("Special function:") + 3;
    EXPECT_EQ(rows[row4].size(), 4);
    // The fourth row after Special function: has four cells and shows (N/A) in its third when the
    // type is not quadratic.
    EXPECT_EQ(rows[row4][2] == "(N/A)", !quadratic);
  }
}

TEST_F(ConfigurationSummaryTest, ReferredViscositySourceNoneIsTwoRowsThenIgnitionIndexes) {
  Connect(kUnitVS31Quellmont, 108);
  // Register 403 at 0 gives two rows before Ignition indexes; 289 adds the current value and the
  // ASTM curve block.
  sim.SetRegister(1, 403, 0);
  QStringList first = FirstCells(Summary());
  qsizetype at = first.indexOf("Referred viscosity:");
  EXPECT_EQ(first.mid(at, 3), (QStringList{"Referred viscosity:", "Line visc source:", "Ignition indexes:"}));

  sim.SetRegister(1, 403, 289);
  const QList<QStringList> rows = Summary();
  first = FirstCells(rows);
  at = first.indexOf("Referred viscosity:");
  EXPECT_EQ(first.mid(at, 12),
            (QStringList{"Referred viscosity:", "Line visc source:", "Current value:", "", "ASTM curves:", "",
                         "Temp T1:", "Viscosity at T1", "Temp T2", "Viscosity at T2", "", "Ref temperature: "}));
  EXPECT_EQ(rows[at + 2][2], Formatted(421, ""));
  // The Temp T1 row reads registers 405, 409, 413 and 417, four apart, with format 2F.
  EXPECT_EQ(rows[at + 6], (QStringList{"Temp T1:", Formatted(405, "2F"), Formatted(409, "2F"), Formatted(413, "2F"),
                                       Formatted(417, "2F")}));
}

TEST_F(ConfigurationSummaryTest, UnreadableDecidingRegisterEndsTheSummaryOnAWholeLine) {
  // When a register that decides the layout cannot be read, the summary stops after the row in
  // progress. Failing 49 or 27 ends it after 7 steps, 6 after 8 and 403 after 10.
  const struct {
    int32_t unit;
    int reg;
    QByteArray lastLine;  // the summary's last line before the closing row
    int steps;
  } cases[] = {
      {kUnitTR21Standard, 49, "Ref density calc:\t", 7},
      {kUnitTR21Standard, 27, "Ref temperature: \t", 7},
      {kUnitTR21Standard, 6, "\t???\t", 8},  // blank | v(6)
      {kUnitVS31Quellmont, 403, "", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reg);
    Connect(c.unit, 108);
    sim.SetRegister(1, 49, 2);  // matrix referral, so register 27 is read
    FailReads(c.reg);
    Summary();
    const QList<QByteArray> lines = Lines(raw);
    ASSERT_GE(lines.size(), 2);
    // The last data line is whole even though the summary stopped, and the closing row follows on
    // its own line.
    EXPECT_EQ(lines[lines.size() - 2], c.lastLine);
    EXPECT_EQ(lines.last(), "");  // the closing row on a line of its own
    EXPECT_EQ(steps, c.steps);
  }
}
