// StoragePanel: the parents' storage page. Every package on the device with its size and when it
// was last used, the space left, and a delete button on each course that removes the course with
// its test and AR packages after a confirmation; the course's card then shows its download mark
// again. Only reached through the parents' gate (OpenStoragePage).
//
// Template: "window/space" (the space left), "window/Scroll View/Viewport/list" (the rows;
// its inactive child "row" is the row template with "name", "size", "used" and the button
// "delete"), "back".
//
// Main thread only.
#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "src/app/Window.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace orvella {

struct StoredPackage;

class StoragePanel : public Window {
    ORVELLA_COMPONENT(StoragePanel)

public:
    static constexpr float ROW_HEIGHT = 64.0f;
    static constexpr float ROW_GAP = 10.0f;

    void Init() override;
    // Lists the packages again (after a deletion, or when the window opens).
    void Refresh();
    // The confirmation for deleting a course; its answer deletes or keeps (tests press it).
    void AskDeleteCourse(const std::string& courseId, const std::string& displayName);

    // The rows shown (tests, diagnostics).
    int RowCount() const { return _rows; }

private:
    void addRow(const StoredPackage& package, int index);

    engine::Ref<engine::SceneObject> _list;
    engine::Ref<engine::SceneObject> _rowTemplate;
    engine::Ref<engine::Text> _space;
    int _rows = 0;
};

// The settings window's entry (its about tab): the parents' gate, then the storage page. In
// remote-control mode the gate is skipped, as for the settings window itself.
void OpenStoragePage();

}  // namespace orvella
