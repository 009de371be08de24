// The bit chooser of every board but the older machine line's, and the editor
// of the user bit library when there is no board: the bits as a tree by tool
// type with their facts, filters and cut settings, and a second page that
// configures, adds and edits bits with their feed schedules.
#pragma once

#include "bits/QualityEnum.h"
#include "bits/dialogs/BitChooserDialog.h"
#include "ui_BitTreeDialog.h"
#include "widgets/TYKValidatorHelper.h"

#include <QList>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QTreeWidgetItem;

// True when bit a goes before bit b: a leading fraction (1/16, 1/8 ...) by its
// value, otherwise the names ignoring case.
bool bitNameLess(const Bit* a, const Bit* b);
// The picture recoloured to one colour: dark strokes keep their opacity, light
// shading fades and near-white becomes clear. Empty when it does not load.
QPixmap tintPixmap(const QString& picture, const QColor& colour);

class BitTreeDialog : public BitChooserDialog, public Ui_BitTreeDialog, private TYKValidatorHelper {
    Q_OBJECT
public:
    enum BitFunction { Carving = 0, Vector = 1 };

    // The face is accepted for the interface and not used.
    BitTreeDialog(Board* board, int face, QWidget* parent, const QString& title);
    ~BitTreeDialog() override;

    void setBit(Bit* bit, BitOperation operation) override;

    // The bit on the configuration page; null while that page is closed.
    Bit* editBit() const { return _editBit; }
    bool isMetric() const { return _metric; }
    // The carve table shown at each quality tab position (its own inverse).
    static int qualityForTab(int position);

    static constexpr int TreeIconCount = 43;
    struct TreeIcon {
        const char* picture;
        const char* dot; // empty: no dot
    };
    static const TreeIcon _treeIconTable[TreeIconCount];
    static const QList<int> _groupList[OperationCount];
    static const QMap<int, QString> _toolTypeList;
    static const QMap<int, QString> _genericIconList;
    static const QMap<int, QString> _functionList;
    static const QMap<int, QString> _qualityList;
    static const QMap<int, QString> _toolIconList;
    static const QMap<int, QString> _formList;
    static const QMap<int, QString> _searchList;
    static const QMap<int, QString> _surfaceList;
    static const QMap<int, QString> _velocityList;
    static const char* const _iconBG[3];
    static const QString _allMaterialsText;
    static const QString _allMachinesText;

public slots:
    // Selection page.
    void on_BitTreeWidget_itemClicked(QTreeWidgetItem* item, int column);
    void on_MaterialFilterComboBox_currentIndexChanged(int index);
    void on_MachineFilterComboBox_currentIndexChanged(int index);
    void on_OkPushButton_clicked();
    void on_CancelPushButton_clicked();
    // Configuration page.
    void on_ConfigureBitButton_clicked();
    void on_AddBitButton_clicked();
    void on_RemoveBitButton_clicked();
    void on_SaveConfigureButton_clicked();
    void on_RevertConfigureButton_clicked();
    void on_CancelConfigureButton_clicked();
    void on_ToolTypeDefComboBox_currentIndexChanged(int type);
    void on_FormBitComboBox_currentIndexChanged(int index);
    void on_FunctionTabBar_currentChanged(int index);
    void on_QualityTabBar_currentChanged(int index);
    void on_StepoverLineEdit_textChanged(const QString& text);
    void on_DiameterDefLineEdit_editingFinished();
    void on_minorDiameterLineEdit_editingFinished() {}
    void on_radiusLineEdit_editingFinished() {}
    void on_heightLineEdit_editingFinished() {}
    void on_angleLineEdit_editingFinished() {}
    void on_MachineDefComboBox_currentIndexChanged(int) {}
    void on_MaterialDefPushButton_clicked();
    void on_MachineDefPushButton_clicked();

private:
    void _setupConfigurePage();
    void _populateBitTree(BitOperation operation);
    void _addNoBit();
    void _addDefaultBit();
    QTreeWidgetItem* _findBitArchetype(const QString& name, QTreeWidgetItem* parent);
    void _setIcon(Bit* bit, QTreeWidgetItem* item);
    void _filter(const QString& material, const QString& machine);
    int _setMaterial(const QString& name);
    int _setMachine(const QString& name);
    void _enableConfig(bool on);
    void _setRanges(const Bit* bit);
    void _applyFormRule(int index);
    void _companionCell(QTableWidgetItem* item);

    void _createBit(bool user);
    void _loadBitParms(Bit* bit);
    void _saveBitParms();
    void _loadRangeTable(Bit* bit, int function, int quality);
    void _saveRangeTable(Bit* bit, BitFunction function, QualityEnum quality);
    bool _validateBit();
    void _selectTabs(const Bit* bit);

    // Lengths and speeds: inches to what the fields show, and back.
    double _shown(double inches) const;
    double _stored(double shown) const;
    double shownLength(double inches) const override { return _shown(inches); }
    double storedLength(double shown) const override { return _stored(shown); }

    Bit* _editBit = nullptr;
    Board* _board = nullptr;
    BitOperation _operation = CarvingBit;
    int _rangeFunction = -1;
    int _rangeQuality = -1;
    bool _metric = false;
};
