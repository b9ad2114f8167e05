#pragma once

#include "FakeController.h"
#include "FormOnFakeDevice.h"
#include "TempDir.h"
#include "WaitUntil.h"
#include "devicelink/ControllerProtocolUnit.h"
#include "omberly/MainUnit.h"

namespace omberly_app_test {

using devicelink::TControllerCommand;
using test_support::FakeControllerDevice;
using test_support::MessageFrame;
using test_support::TempDir;
using test_support::WaitUntil;

// A main window on a fake controller, a temporary settings file and scripted dialogs.
struct FormWithFakeController
    : test_support::FormOnFakeDevice<omberly::TMainForm, omberly::TMainFormDependencies,
                                     FakeControllerDevice> {
  FormWithFakeController() : FormOnFakeDevice("omberly.ini") {}
};

}  // namespace omberly_app_test
