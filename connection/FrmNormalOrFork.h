#pragma once
#include <QDialog>
#include <array>
#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace com {
class ControlHost;
}

// The simulated-instrument chooser: which unit simulation answers as. Each
// model choice writes the identity registers that the connection reads into
// the register database's simulated values; OK adds the software version.
class FrmNormalOrFork : public QDialog {
  Q_OBJECT

 public:
  explicit FrmNormalOrFork(QWidget* parent = nullptr);

  // The window as it is each time it is shown: no model chosen, "Latest" forced.
  void Form_Activate();
  void BtnOK_Click();

  QLabel* Label1;
  QRadioButton* btnTube;
  QRadioButton* btnFQ11LongTine;
  QRadioButton* btnTR21Standard;
  QRadioButton* btnVS31Lenvara;
  QRadioButton* btnVS31Dynamic;
  QRadioButton* btnVS31Quellmont;
  QRadioButton* btnTR21MQCorrected;
  QRadioButton* btnTR21MHQCorrected;
  QLabel* lblVersionToSimulate;
  QCheckBox* btnLatest;
  QLabel* lbl1PointLegend;
  QLineEdit* txtMinorVersion;
  QLabel* lblEg;
  QPushButton* BtnOK;
  com::ControlHost* barUnitType;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The identity a model choice writes, and how it is shown.
  struct Model {
    QRadioButton* button;
    int32_t hardwareType;      // register 61
    int32_t basicUnitType;     // register 204
    int32_t unitTypeCode;      // register 62; not written for the legacy unit
    int32_t fallbackMarker;    // register 321; not written for the legacy unit
    int32_t serialNumber;      // register 203
    int32_t unitType;          // whose side-bar look the window shows
    bool latestOnly;
  };
  void ChooseModel(const Model& model);
  void ShowSimulatedTypeOnSideBar(int32_t lUnitType);
  void SetLatestVersionOnly(bool bLatestOnly);
  void UpdateMinorVersionControls();
  QRadioButton* ModelButton(const char* name, const QString& caption);

  QButtonGroup* models_;
  std::array<Model, 8> table_{};
};

// Shows the chooser modally (the simulation command's step).
void ShowSimulatedInstrumentChooser();
