// RecyclingListView: a scrolling list that makes items only for the indices in view, over a
// bounded (item count ≥ 0) or unbounded (count −1: every integer index, negative ones too)
// index range. Items come from named item templates and return to a pool per template when they
// scroll out; the item provider is asked for the item of an index each time one comes into
// view, and creates it with NewListViewItem(templateName) — a pooled item keeps its
// IsInitHandlerCalled flag, so providers do their one-time set-up only once per item object.
//
// Arrangement along one axis (left to right or top to bottom). Item k occupies its rect's size
// along the axis plus its Padding (extra spacing) after it. The scroll position is the list
// coordinate at the viewport's start edge.
//
// Snapping (itemSnapEnable): when the user is not dragging and the list has slowed below
// snapVecThreshold, it glides so that the nearest item's snap point (itemSnapPivot of the item)
// sits on the viewport's snap point (viewPortSnapPivot). Each shown item's
// DistanceWithViewPortSnapCenter is the viewport's snap point minus the item's, in layout units
// along the axis (positive: the item lies left of / below the centre).
// SetSnapTargetItemIndex(i) animates to index i; onSnapNearestChanged fires whenever the item
// nearest to the snap point changes (also while dragging), onSnapItemFinished when a glide ends.
//
// Dragging: the list takes drags on itself and its items (with inertia); touch and mouse both.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiEvents.h"

namespace engine {

class RectTransform;
class RecyclingListView;

class RecyclingListItem : public Component {
    ORVELLA_COMPONENT(RecyclingListItem)

public:
    int ItemIndex = 0;
    std::string UserStringData;
    bool IsInitHandlerCalled = false;
    float Padding = 0.0f;
    float DistanceWithViewPortSnapCenter = 0.0f;
    std::string ItemTemplateName;

    RecyclingListView* ParentListView() const { return _list.Get(); }
    RectTransform* CachedRectTransform() const;

private:
    friend class RecyclingListView;
    Ref<RecyclingListView> _list;
    float _start = 0.0f;  // list coordinate of the start edge
};

class RecyclingListView : public Component, public UiEventHandler {
    ORVELLA_COMPONENT(RecyclingListView)

public:
    enum class Arrangement { LeftToRight, TopToBottom };

    struct ItemTemplate {
        std::string name;
        Ref<SceneObject> object;   // an object in the scene to copy (usually an inactive child)
        std::string templatePath;  // or a template resource ("prefabs/…")
        float padding = 0.0f;
    };

    using ItemProvider = std::function<RecyclingListItem*(RecyclingListView&, int index)>;

    RecyclingListView() = default;
    // Copies the settings and templates; items, pool, provider and listeners belong to the
    // original (a copy is started with InitListView of its own).
    RecyclingListView(const RecyclingListView& other);

    Arrangement arrangement = Arrangement::LeftToRight;
    std::vector<ItemTemplate> itemTemplates;
    Ref<RectTransform> container;  // holds the items; empty: this object
    Ref<RectTransform> viewport;   // empty: this object's rect
    bool itemSnapEnable = true;
    glm::vec2 viewPortSnapPivot{0.5f};
    glm::vec2 itemSnapPivot{0.5f};
    float snapVecThreshold = 145.0f;
    float snapMoveMaxSpeed = 3400.0f;
    float snapSmoothTime = 0.12f;
    float snapFinishThreshold = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;

    ActionList<RecyclingListView&, RecyclingListItem&> onSnapNearestChanged;
    ActionList<RecyclingListView&, RecyclingListItem&> onSnapItemFinished;

    // (Re)starts the list with `count` items (−1: unbounded) at index 0.
    void InitListView(int count, ItemProvider provider);
    void SetListItemCount(int count, bool resetPosition);
    int ItemTotalCount() const { return _count; }
    bool IsValidIndex(int index) const { return _count < 0 || (index >= 0 && index < _count); }

    // An item from the named template, from the pool when one is free. Null (logged) when there
    // is no such template.
    RecyclingListItem* NewListViewItem(const std::string& templateName);

    int ShownItemCount() const { return static_cast<int>(_shown.size()); }
    RecyclingListItem* GetShownItemByIndex(int position) const;
    RecyclingListItem* GetShownItemByItemIndex(int itemIndex) const;
    // Position among the shown items, or −1.
    int GetIndexInShownItemList(const RecyclingListItem* item) const;

    void UpdateAllShownItemSnapData();
    void SetSnapTargetItemIndex(int itemIndex);
    void ClearSnapData();
    int CurSnapNearestItemIndex() const { return _nearestIndex; }
    // Jumps so that item `itemIndex` starts `offset` units after the viewport's start edge.
    void MovePanelToItemIndex(int itemIndex, float offset = 0.0f);
    // Asks the provider again for every shown index.
    void RefreshAllShownItem();

    RectTransform* ContainerTrans() const;
    RectTransform* ViewPortTrans() const;
    float ScrollPosition() const { return _scroll; }
    float Velocity() const { return _velocity; }
    bool IsDraging() const { return _bDragging; }

    // One frame of motion, snapping and recycling (LateUpdate calls it).
    void Step(float deltaTime);

    std::uint32_t HandledUiEvents() const override {
        return UI_INITIALIZE_DRAG | UI_BEGIN_DRAG | UI_DRAG | UI_END_DRAG;
    }
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

protected:
    void LateUpdate() override;
    void OnCloned(const CloneMap& map) override;

private:
    float viewLength() const;
    float itemSize(const RecyclingListItem& item) const;
    float cursorAlong(glm::vec2 screen) const;
    RecyclingListItem* provide(int index);
    void recycle(RecyclingListItem* item);
    void recycleAll();
    void fill();
    void place(RecyclingListItem& item);
    void updateNearest();
    float distanceOf(const RecyclingListItem& item) const;
    // How far the scroll position must move for the item to sit on the snap point.
    float shiftToSnap(const RecyclingListItem& item) const;

    ItemProvider _provider;
    int _count = 0;
    float _scroll = 0.0f;
    float _velocity = 0.0f;
    float _snapVelocity = 0.0f;
    bool _bDragging = false;
    float _dragStartCursor = 0.0f;
    float _dragStartScroll = 0.0f;
    float _prevScroll = 0.0f;
    int _snapTarget = 0;
    bool _bSnapTargetSet = false;
    bool _bSnapping = false;
    // A finished snap stays put (and is reported once) until the list moves again.
    bool _bSettled = false;
    int _nearestIndex = INT32_MIN;
    int _anchorIndex = 0;
    float _anchorStart = 0.0f;
    bool _bInFill = false;
    std::deque<Ref<RecyclingListItem>> _shown;
    std::map<std::string, std::vector<Ref<RecyclingListItem>>> _pool;
};

}  // namespace engine
