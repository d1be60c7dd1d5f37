#pragma once

#include <QString>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// The look the login and change-password windows share: a red banner in 楷体 above a grid
// of labelled inputs and the two buttons "确定(&O)" and "取消(&C)".
namespace PasswordLayout {

void setUp(QWidget* window, const QString& caption, const QString& banner, QGridLayout*& grid,
           QPushButton*& ok, QPushButton*& cancel);
QComboBox* addOperatorList(QWidget* window, QGridLayout* grid, int row);
QLineEdit* addPasswordEdit(QWidget* window, QGridLayout* grid, int row, const QString& label,
                           const QString& accessibleName);

} // namespace PasswordLayout
