#include "registertools/RegisterFollowUps.h"

#include <QComboBox>

#include "base/ScopeGuards.h"
#include "base/VbNumber.h"
#include "connection/FrmComms.h"
#include "device/CCommsManager.h"
#include "windows/WindowServices.h"
#include "windows/Windows.h"

namespace {

int32_t WholeNumber(const QVariant& value) {
  const std::optional<double> number = ToDouble(value);
  if (!number) return 0;
  return ToInt32(*number).value_or(0);
}

}  // namespace

uint8_t SlaveAddressOfValue(const QVariant& value) { return static_cast<uint8_t>(WholeNumber(value) & 0xFF); }

void FollowSlaveAddress(uint8_t address) {
  QComboBox* responders = Window<FrmComms>().CmbResponses;
  const QString text = QString::number(address);
  {
    SuppressEventsGuard quiet(kSuppressCodeChange);
    if (responders->currentIndex() >= 0) responders->removeItem(responders->currentIndex());
    responders->addItem(text);
    for (int i = 0; i < responders->count(); ++i)
      if (responders->itemText(i) == text) responders->setCurrentIndex(i);
  }
  ShowSlaveAddressOnForms(address);
  gCommsManager().SetDeviceSlaveAddress(address);
}

void FollowSerialNumber(const QVariant& value) { ShowSerialNumberOnForms(WholeNumber(value)); }
