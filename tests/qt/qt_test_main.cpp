// Starts the one QApplication that every test of the binding shares. The
// settings file of each window goes below a temporary XDG_CONFIG_HOME.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Without a display the tests still run: offscreen unless told otherwise.
  setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
  QTemporaryDir config_home;
  if (!config_home.isValid()) {
    return 2;
  }
  setenv("XDG_CONFIG_HOME", config_home.path().toLocal8Bit().constData(), /*overwrite=*/1);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
