/*
 * Tells a component registry how the UI component types are read from and written to JSON
 * templates, and teaches the resource system to load fonts. A builder pairs each JSON key with a
 * member, a getter and setter, an enum name table, a reference, or a read and a write lambda.
 * Types with members in common get the same keys from shared template helpers. Read lambdas set
 * plain values at once and return false for a value of the wrong shape, while links they find by
 * path are deferred on the TemplateReader. The key strings are the template format, so renaming
 * one breaks existing templates.
 */
#include "engine/ui/UiRegistration.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTriggerListener.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RecyclingListView.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

using json = nlohmann::json;

// Sprites and textures are written as their resource path.
bool readSprite(SpritePtr& out, const json& j) {
    // Null is an accepted value that clears the sprite. writeSprite emits null for an empty one,
    // so that state survives a write and a read.
    if (j.is_null()) {
        out = nullptr;
        return true;
    }
    // A number, object or array is refused before out is touched, so the component keeps the
    // sprite it had.
    if (!j.is_string()) {
        return false;
    }
    out = Resources::Load<Sprite>(j.get<std::string>());
    return true;  // a missing picture is logged by the loader; the image stays blank
}
// The pointer is tested first because path is read through it. A sprite with an empty path is also
// written as null, since there is no path to load it by later.
json writeSprite(const SpritePtr& s) { return s && !s->path.empty() ? json(s->path) : json(); }

// One name table for childAlignment on the layout groups and alignment on Text, so both accept the
// same nine spellings. It is a namespace-scope vector filled during static initialisation, so
// RegisterUiComponents must not be run from another source file's static initialiser, where the
// table could still be empty.
const std::vector<std::pair<std::string, TextAnchor>> ANCHORS = {
    {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
    {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
    {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
    {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
    {"LowerRight", TextAnchor::LowerRight}};

// Adds the keys shared by Selectable, Button, Toggle and InputField, so a key added here appears
// on all four. T must have the interactable, transition, targetGraphic, spriteState, colors and
// navigation members.
template <typename T>
void selectableFields(ComponentTypeBuilder<T>& b) {
    b.Field("interactable", &T::interactable)
        .Enum("transition", &T::transition,
              {{"None", Selectable::Transition::None},
               {"ColorTint", Selectable::Transition::ColorTint},
               {"SpriteSwap", Selectable::Transition::SpriteSwap}})
        .Reference("targetGraphic", &T::targetGraphic)
        .Custom(
            "spriteState",
            [](T& c, const json& j, TemplateReader&) {
                if (!j.is_object()) return false;
                bool ok = true;
                auto one = [&](const char* key, SpritePtr& s) {
                    // readSprite has to stand left of &&: with ok first, one bad picture would
                    // short-circuit the rest and leave them unread. If pressedSprite is a number,
                    // selectedSprite and disabledSprite are still loaded and the field as a whole
                    // returns false. An absent key keeps the sprite already set.
                    if (j.contains(key)) ok = readSprite(s, j[key]) && ok;
                };
                one("highlightedSprite", c.spriteState.highlightedSprite);
                one("pressedSprite", c.spriteState.pressedSprite);
                one("selectedSprite", c.spriteState.selectedSprite);
                one("disabledSprite", c.spriteState.disabledSprite);
                return ok;
            },
            [](const T& c, TemplateWriter&) {
                // All four keys are written even when empty. The nulls matter on reading, where
                // they clear a sprite, while a missing key would leave the old one in place.
                return json{{"highlightedSprite", writeSprite(c.spriteState.highlightedSprite)},
                            {"pressedSprite", writeSprite(c.spriteState.pressedSprite)},
                            {"selectedSprite", writeSprite(c.spriteState.selectedSprite)},
                            {"disabledSprite", writeSprite(c.spriteState.disabledSprite)}};
            })
        .Custom(
            "colors",
            [](T& c, const json& j, TemplateReader&) {
                if (!j.is_object()) return false;
                auto one = [&](const char* key, glm::vec4& v) {
                    // Absent keys keep the component's current colour, so a template may name just
                    // the ones it changes. The result of FromJson is not passed on: a non-object
                    // value is the one case in which this reader returns false.
                    if (j.contains(key)) FromJson(j[key], v);
                };
                one("normalColor", c.colors.normalColor);
                one("highlightedColor", c.colors.highlightedColor);
                one("pressedColor", c.colors.pressedColor);
                one("selectedColor", c.colors.selectedColor);
                one("disabledColor", c.colors.disabledColor);
                if (j.contains("colorMultiplier"))
                    FromJson(j["colorMultiplier"], c.colors.colorMultiplier);
                return true;
            },
            [](const T& c, TemplateWriter&) {
                return json{{"normalColor", ColorToHex(c.colors.normalColor)},
                            {"highlightedColor", ColorToHex(c.colors.highlightedColor)},
                            {"pressedColor", ColorToHex(c.colors.pressedColor)},
                            {"selectedColor", ColorToHex(c.colors.selectedColor)},
                            {"disabledColor", ColorToHex(c.colors.disabledColor)},
                            {"colorMultiplier", c.colors.colorMultiplier}};
            })
        .Custom(
            "navigation",
            [](T& c, const json& j, TemplateReader& reader) {
                if (!j.is_object()) return false;
                static const std::vector<std::pair<std::string, Selectable::Navigation::Mode>>
                    modes = {{"None", Selectable::Navigation::Mode::None},
                             {"Horizontal", Selectable::Navigation::Mode::Horizontal},
                             {"Vertical", Selectable::Navigation::Mode::Vertical},
                             {"Automatic", Selectable::Navigation::Mode::Automatic},
                             {"Explicit", Selectable::Navigation::Mode::Explicit}};
                if (j.contains("mode") && j["mode"].is_string()) {
                    // The match is exact and case-sensitive. A name not in the table leaves the
                    // mode as it was and the reader goes on to the links, unlike uiScaleMode on
                    // CanvasScaler, which refuses unknown names.
                    for (const auto& [n, m] : modes) {
                        if (n == j["mode"].get<std::string>()) c.navigation.mode = m;
                    }
                }
                T* self = &c;
                for (const char* key :
                     {"selectOnUp", "selectOnDown", "selectOnLeft", "selectOnRight"}) {
                    // A link is an object with a string under "ref". Any other shape, including
                    // the null written for an unset link, is skipped and leaves the existing link
                    // alone.
                    if (!j.contains(key) || !j[key].is_object() || !j[key].contains("ref") ||
                        !j[key]["ref"].is_string())
                        continue;
                    const std::string path = j[key]["ref"].get<std::string>();
                    // Kept as a std::string so that the deferred lambda compares characters; with
                    // the const char* it would compare pointers.
                    const std::string k = key;
                    // Looking up the target waits until the deferred action runs, so a link may
                    // point to an object that doesn't exist yet at this moment. path and k are
                    // copied because they end with this loop pass. self and reader are held by
                    // address, so the component must not move and the reader must stay alive until
                    // then.
                    reader.Defer([self, path, k, &reader] {
                        SceneObject* o = reader.ResolveObject(self->GetSceneObject(), path);
                        // A path that resolves to nothing, or to an object without a Selectable,
                        // gives null, which is still stored below and so clears the link.
                        Selectable* s = o != nullptr ? o->GetComponent<Selectable>() : nullptr;
                        if (k == "selectOnUp")
                            self->navigation.selectOnUp = s;
                        else if (k == "selectOnDown")
                            self->navigation.selectOnDown = s;
                        else if (k == "selectOnLeft")
                            self->navigation.selectOnLeft = s;
                        else
                            self->navigation.selectOnRight = s;
                    });
                }
                return true;
            },
            [](const T& c, TemplateWriter& w) {
                // Indexed by the enum's numeric value, so the order here must follow
                // Navigation::Mode counted from zero; value 2 writes Vertical. A new mode needs an
                // entry here and in the reader's table, or the index runs past the end.
                static const char* names[] = {"None", "Horizontal", "Vertical", "Automatic",
                                              "Explicit"};
                json j{{"mode", names[static_cast<int>(c.navigation.mode)]}};
                auto ref = [&](const Ref<Selectable>& r) {
                    return r ? w.RefTo(&r->GetSceneObject(), r->TypeName()) : json();
                };
                j["selectOnUp"] = ref(c.navigation.selectOnUp);
                j["selectOnDown"] = ref(c.navigation.selectOnDown);
                j["selectOnLeft"] = ref(c.navigation.selectOnLeft);
                j["selectOnRight"] = ref(c.navigation.selectOnRight);
                return j;
            });
}

// Adds the keys shared by Image, RawImage and Text. color uses Custom so that it is written as
// ColorToHex text, and here the result of FromJson is returned, so a colour it rejects makes the
// field fail.
template <typename T>
void graphicFields(ComponentTypeBuilder<T>& b) {
    b.Custom(
         "color", [](T& c, const json& j, TemplateReader&) { return FromJson(j, c.color); },
         [](const T& c, TemplateWriter&) { return json(ColorToHex(c.color)); })
        .Field("raycastTarget", &T::raycastTarget);
}

template <typename T>
void paddingField(ComponentTypeBuilder<T>& b) {
    b.Custom(
        "padding",
        [](T& c, const json& j, TemplateReader&) {
            if (!j.is_object()) return false;
            // Each side is read on its own: an object with just left set to 4 changes left and
            // keeps right, top and bottom.
            if (j.contains("left")) FromJson(j["left"], c.padding.left);
            if (j.contains("right")) FromJson(j["right"], c.padding.right);
            if (j.contains("top")) FromJson(j["top"], c.padding.top);
            if (j.contains("bottom")) FromJson(j["bottom"], c.padding.bottom);
            return true;
        },
        [](const T& c, TemplateWriter&) {
            return json{{"left", c.padding.left},
                        {"right", c.padding.right},
                        {"top", c.padding.top},
                        {"bottom", c.padding.bottom}};
        });
    b.Enum("childAlignment", &T::childAlignment, ANCHORS);
}

// Adds the keys of the horizontal and vertical groups, which differ in type but not in template
// format. GridLayoutGroup calls paddingField directly instead and declares its own spacing, so it
// has none of the childControl or childForceExpand keys.
template <typename T>
void hvFields(ComponentTypeBuilder<T>& b) {
    paddingField(b);
    b.Field("spacing", &T::spacing)
        .Field("childControlWidth", &T::childControlWidth)
        .Field("childControlHeight", &T::childControlHeight)
        .Field("childForceExpandWidth", &T::childForceExpandWidth)
        .Field("childForceExpandHeight", &T::childForceExpandHeight)
        .Field("reverseArrangement", &T::reverseArrangement);
}

}  // namespace

// Where a helper template is used, the builder is held in a local b, because the helpers take it
// by non-const reference and a temporary could not bind to that. The braces let each such block
// reuse the name.
void RegisterUiComponents(ComponentRegistry& r) {
    // Makes Resources::Load<Font>, used by the font key of Text below, handle files with these
    // three extensions. The loader's second argument isn't needed for fonts and stays unnamed.
    Resources::RegisterLoader<Font>({"ttf", "ttc", "otf"},
                                    [](const std::string& file, const std::string&) {
                                        auto font = Font::LoadFromFile(file);
                                        // A failed load is passed on as an empty pointer; the
                                        // fallback needs a font to be added to.
                                        if (font) {
                                            font->AddBuiltInFallback();
                                        }
                                        return font;
                                    });

    // These go through getters and setters and not member pointers, so reading a template runs
    // whatever the setters do beyond storing the value.
    r.Register<RectTransform>()
        .Property("anchorMin", &RectTransform::AnchorMin, &RectTransform::SetAnchorMin)
        .Property("anchorMax", &RectTransform::AnchorMax, &RectTransform::SetAnchorMax)
        .Property("pivot", &RectTransform::Pivot, &RectTransform::SetPivot)
        .Property("anchoredPosition", &RectTransform::AnchoredPosition,
                  &RectTransform::SetAnchoredPosition)
        .Property("sizeDelta", &RectTransform::SizeDelta, &RectTransform::SetSizeDelta);

    r.Register<Canvas>()
        .Enum("renderMode", &Canvas::renderMode,
              {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
               {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
               {"WorldSpace", RenderMode::WorldSpace}})
        .Field("sortingOrder", &Canvas::sortingOrder);

    // The scaler keeps its modes and scaleFactor inside the settings member, and a pointer to
    // member can't name a field of a nested member. That is why these keys use lambdas.
    r.Register<CanvasScaler>()
        .Custom(
            "uiScaleMode",
            [](CanvasScaler& c, const json& j, TemplateReader&) {
                if (!j.is_string()) return false;
                const std::string s = j.get<std::string>();
                if (s == "ConstantPixelSize")
                    c.settings.scaleMode = ScaleMode::ConstantPixelSize;
                else if (s == "ScaleWithScreenSize")
                    c.settings.scaleMode = ScaleMode::ScaleWithScreenSize;
                else if (s == "ConstantPhysicalSize")
                    c.settings.scaleMode = ScaleMode::ConstantPhysicalSize;
                else
                    return false;
                return true;
            },
            [](const CanvasScaler& c, TemplateWriter&) {
                // The array position is the enum value, so it must follow the order of ScaleMode:
                // value 1 writes ScaleWithScreenSize. A new mode has to be added here and to the
                // if chain that reads it. The table for screenMatchMode below follows the same
                // rule.
                static const char* n[] = {"ConstantPixelSize", "ScaleWithScreenSize",
                                          "ConstantPhysicalSize"};
                return json(n[static_cast<int>(c.settings.scaleMode)]);
            })
        .Custom(
            "screenMatchMode",
            [](CanvasScaler& c, const json& j, TemplateReader&) {
                if (!j.is_string()) return false;
                const std::string s = j.get<std::string>();
                if (s == "MatchWidthOrHeight")
                    c.settings.screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
                else if (s == "Expand")
                    c.settings.screenMatchMode = ScreenMatchMode::Expand;
                else if (s == "Shrink")
                    c.settings.screenMatchMode = ScreenMatchMode::Shrink;
                else
                    return false;
                return true;
            },
            [](const CanvasScaler& c, TemplateWriter&) {
                static const char* n[] = {"MatchWidthOrHeight", "Expand", "Shrink"};
                return json(n[static_cast<int>(c.settings.screenMatchMode)]);
            })
        .Property("referenceResolution", &CanvasScaler::ReferenceResolution,
                  &CanvasScaler::SetReferenceResolution)
        .Property("matchWidthOrHeight", &CanvasScaler::MatchWidthOrHeight,
                  &CanvasScaler::SetMatchWidthOrHeight)
        .Custom(
            "scaleFactor",
            [](CanvasScaler& c, const json& j, TemplateReader&) {
                return FromJson(j, c.settings.scaleFactor);
            },
            [](const CanvasScaler& c, TemplateWriter&) { return json(c.settings.scaleFactor); });

    r.Register<CanvasGroup>()
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);

    {
        auto b = r.Register<Image>();
        graphicFields(b);
        b.Custom(
             "sprite",
             [](Image& c, const json& j, TemplateReader&) { return readSprite(c.sprite, j); },
             [](const Image& c, TemplateWriter&) { return writeSprite(c.sprite); })
            // Not "type": that key names the component type in a template.
            .Enum("imageType", &Image::type,
                  {{"Simple", Image::Type::Simple},
                   {"Sliced", Image::Type::Sliced},
                   {"Filled", Image::Type::Filled}})
            .Field("preserveAspect", &Image::preserveAspect)
            .Field("fillCenter", &Image::fillCenter)
            .Enum("fillMethod", &Image::fillMethod,
                  {{"Horizontal", Image::FillMethod::Horizontal},
                   {"Vertical", Image::FillMethod::Vertical}})
            .Field("fillOrigin", &Image::fillOrigin)
            .Field("fillAmount", &Image::fillAmount)
            .Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier);
    }
    {
        auto b = r.Register<RawImage>();
        graphicFields(b);
        b.Custom(
             "texture",
             [](RawImage& c, const json& j, TemplateReader&) {
                 // The same contract as readSprite, for a texture: null clears it, a string loads
                 // it, and anything else is refused with the old texture kept.
                 if (j.is_null()) {
                     c.texture = nullptr;
                     return true;
                 }
                 if (!j.is_string()) return false;
                 c.texture = Resources::Load<Texture>(j.get<std::string>());
                 return true;
             },
             [](const RawImage& c, TemplateWriter&) {
                 // A texture is identified by Name(), where a sprite uses its path. One without a
                 // name is written as null and so reads back as no texture.
                 return c.texture && !c.texture->Name().empty() ? json(c.texture->Name()) : json();
             })
            .Field("uvRect", &RawImage::uvRect);
    }
    {
        auto b = r.Register<Text>();
        graphicFields(b);
        // font has a reader but no writer: nullptr is passed in place of the second lambda.
        b.Field("text", &Text::text)
            .Custom(
                "font",
                [](Text& c, const json& j, TemplateReader&) {
                    if (j.is_null()) {
                        c.font = nullptr;
                        return true;
                    }
                    if (!j.is_string()) return false;
                    c.font = Resources::Load<Font>(j.get<std::string>());
                    return true;
                },
                nullptr)
            .Field("fontSize", &Text::fontSize)
            .Enum("alignment", &Text::alignment, ANCHORS)
            .Field("lineSpacing", &Text::lineSpacing)
            .Field("supportRichText", &Text::supportRichText)
            .Enum("horizontalOverflow", &Text::horizontalOverflow,
                  {{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}})
            .Enum("verticalOverflow", &Text::verticalOverflow,
                  {{"Truncate", VerticalWrapMode::Truncate},
                   {"Overflow", VerticalWrapMode::Overflow}})
            .Field("avoidLeadingPunctuation", &Text::bAvoidLeadingPunctuation);
    }
    {
        auto b = r.Register<Selectable>();
        selectableFields(b);
    }
    {
        auto b = r.Register<Button>();
        selectableFields(b);
    }
    {
        // graphic is a reference of its own beside the targetGraphic that selectableFields adds,
        // so a template can set the two to different objects.
        auto b = r.Register<Toggle>();
        selectableFields(b);
        b.Field("isOn", &Toggle::isOn)
            .Reference("graphic", &Toggle::graphic)
            .Reference("group", &Toggle::group);
    }
    r.Register<ToggleGroup>().Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
    {
        auto b = r.Register<InputField>();
        selectableFields(b);
        b.Field("text", &InputField::text)
            .Reference("textComponent", &InputField::textComponent)
            .Reference("placeholder", &InputField::placeholder)
            .Field("characterLimit", &InputField::characterLimit)
            .Enum("contentType", &InputField::contentType,
                  {{"Standard", InputField::ContentType::Standard},
                   {"Autocorrected", InputField::ContentType::Autocorrected},
                   {"IntegerNumber", InputField::ContentType::IntegerNumber},
                   {"DecimalNumber", InputField::ContentType::DecimalNumber},
                   {"Alphanumeric", InputField::ContentType::Alphanumeric},
                   {"Name", InputField::ContentType::Name},
                   {"EmailAddress", InputField::ContentType::EmailAddress},
                   {"Password", InputField::ContentType::Password},
                   {"Pin", InputField::ContentType::Pin}})
            .Enum("lineType", &InputField::lineType,
                  {{"SingleLine", InputField::LineType::SingleLine},
                   {"MultiLineSubmit", InputField::LineType::MultiLineSubmit},
                   {"MultiLineNewline", InputField::LineType::MultiLineNewline}})
            .Field("readOnly", &InputField::readOnly);
    }
    r.Register<ScrollRect>()
        .Reference("content", &ScrollRect::content)
        .Reference("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Enum("movementType", &ScrollRect::movementType,
              {{"Unrestricted", ScrollRect::MovementType::Unrestricted},
               {"Elastic", ScrollRect::MovementType::Elastic},
               {"Clamped", ScrollRect::MovementType::Clamped}})
        .Field("elasticity", &ScrollRect::elasticity)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Field("scrollSensitivity", &ScrollRect::scrollSensitivity);
    r.Register<Mask>().Field("showMaskGraphic", &Mask::showMaskGraphic);
    r.Register<RectMask2D>();
    r.Register<LayoutElement>()
        .Field("ignoreLayout", &LayoutElement::ignoreLayout)
        .Field("minWidth", &LayoutElement::minWidth)
        .Field("minHeight", &LayoutElement::minHeight)
        .Field("preferredWidth", &LayoutElement::preferredWidth)
        .Field("preferredHeight", &LayoutElement::preferredHeight)
        .Field("flexibleWidth", &LayoutElement::flexibleWidth)
        .Field("flexibleHeight", &LayoutElement::flexibleHeight);
    {
        // One table for both axes, so horizontalFit and verticalFit can't drift apart in the names
        // they accept.
        const std::vector<std::pair<std::string, FitMode>> fits = {
            {"Unconstrained", FitMode::Unconstrained},
            {"MinSize", FitMode::MinSize},
            {"PreferredSize", FitMode::PreferredSize}};
        r.Register<ContentSizeFitter>()
            .Enum("horizontalFit", &ContentSizeFitter::horizontalFit, fits)
            .Enum("verticalFit", &ContentSizeFitter::verticalFit, fits);
    }
    {
        auto b = r.Register<HorizontalLayoutGroup>();
        hvFields(b);
    }
    {
        auto b = r.Register<VerticalLayoutGroup>();
        hvFields(b);
    }
    {
        // Takes only padding and childAlignment from the helpers. spacing is declared here with
        // the other grid keys, so calling hvFields as well would declare it twice.
        auto b = r.Register<GridLayoutGroup>();
        paddingField(b);
        b.Field("cellSize", &GridLayoutGroup::cellSize)
            .Field("spacing", &GridLayoutGroup::spacing)
            .Enum("startCorner", &GridLayoutGroup::startCorner,
                  {{"UpperLeft", GridLayoutGroup::Corner::UpperLeft},
                   {"UpperRight", GridLayoutGroup::Corner::UpperRight},
                   {"LowerLeft", GridLayoutGroup::Corner::LowerLeft},
                   {"LowerRight", GridLayoutGroup::Corner::LowerRight}})
            .Enum("startAxis", &GridLayoutGroup::startAxis,
                  {{"Horizontal", GridLayoutGroup::StartAxis::Horizontal},
                   {"Vertical", GridLayoutGroup::StartAxis::Vertical}})
            .Enum("constraint", &GridLayoutGroup::constraint,
                  {{"Flexible", GridLayoutGroup::Constraint::Flexible},
                   {"FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount},
                   {"FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount}})
            .Field("constraintCount", &GridLayoutGroup::constraintCount);
    }
    // The template key is firstSelected although the member is firstSelectedSceneObject; templates
    // depend on the key.
    r.Register<EventSystem>()
        .Reference("firstSelected", &EventSystem::firstSelectedSceneObject)
        .Field("pixelDragThreshold", &EventSystem::pixelDragThreshold)
        .Field("sendNavigationEvents", &EventSystem::sendNavigationEvents);
    r.Register<EventTriggerListener>();
    r.Register<RecyclingListItem>()
        .Field("userStringData", &RecyclingListItem::UserStringData)
        .Field("padding", &RecyclingListItem::Padding);
    r.Register<RecyclingListView>()
        .Enum("arrangement", &RecyclingListView::arrangement,
              {{"LeftToRight", RecyclingListView::Arrangement::LeftToRight},
               {"TopToBottom", RecyclingListView::Arrangement::TopToBottom}})
        .Reference("container", &RecyclingListView::container)
        .Reference("viewport", &RecyclingListView::viewport)
        .Field("itemSnapEnable", &RecyclingListView::itemSnapEnable)
        .Field("viewPortSnapPivot", &RecyclingListView::viewPortSnapPivot)
        .Field("itemSnapPivot", &RecyclingListView::itemSnapPivot)
        .Field("snapVecThreshold", &RecyclingListView::snapVecThreshold)
        .Field("snapMoveMaxSpeed", &RecyclingListView::snapMoveMaxSpeed)
        .Field("inertia", &RecyclingListView::inertia)
        .Field("decelerationRate", &RecyclingListView::decelerationRate)
        .Custom(
            "itemTemplates",
            [](RecyclingListView& c, const json& j, TemplateReader& reader) {
                // Checked before the clear, so a value that is no array leaves the current
                // templates in place. A valid array replaces the list and never appends to an
                // earlier read.
                if (!j.is_array()) return false;
                c.itemTemplates.clear();
                for (const auto& t : j) {
                    // An entry without a string name is dropped, and the rest are still read.
                    if (!t.is_object() || !t.contains("name") || !t["name"].is_string()) continue;
                    RecyclingListView::ItemTemplate it;
                    it.name = t["name"].get<std::string>();
                    if (t.contains("template") && t["template"].is_string())
                        it.templatePath = t["template"].get<std::string>();
                    if (t.contains("padding")) FromJson(t["padding"], it.padding);
                    c.itemTemplates.push_back(it);
                    if (t.contains("object") && t["object"].is_object() &&
                        t["object"].contains("ref") && t["object"]["ref"].is_string()) {
                        const std::string path = t["object"]["ref"].get<std::string>();
                        RecyclingListView* self = &c;
                        // Taken after push_back, so it counts the kept entries: in an array of a
                        // nameless entry, A and B, B gets index 1, not 2. An index is stored and
                        // not a pointer to the element, because a later push_back may reallocate
                        // the vector and leave the pointer dangling.
                        const std::size_t index = c.itemTemplates.size() - 1;
                        // Between here and the deferred run, itemTemplates must not be shortened
                        // or reordered, or index would name another element or none.
                        reader.Defer([self, path, index, &reader] {
                            self->itemTemplates[index].object =
                                reader.ResolveObject(self->GetSceneObject(), path);
                        });
                    }
                }
                return true;
            },
            [](const RecyclingListView& c, TemplateWriter& w) {
                json arr = json::array();
                for (const auto& t : c.itemTemplates) {
                    // name and padding are always written, template and object only when set. That
                    // matches the reader, where name is the one required key.
                    json e{{"name", t.name}, {"padding", t.padding}};
                    if (!t.templatePath.empty()) e["template"] = t.templatePath;
                    if (t.object) e["object"] = w.RefTo(t.object.Get());
                    arr.push_back(e);
                }
                return arr;
            });
}

// Hands over the function itself and not a call to it, so no registry object is needed here.
void RegisterUiComponentsOnce() { ComponentRegistry::RegisterModule("ui", RegisterUiComponents); }

}  // namespace engine
