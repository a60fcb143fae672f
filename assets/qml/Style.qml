pragma Singleton
import QtQuick

// The one place for the look: palette, text roles, shadows, shared geometry,
// corner radii, separators, the speed-card gradient and the paths of every
// asset.
QtObject {
    id: root

    // ---- palette ---------------------------------------------------------
    readonly property color black: "#000000"
    readonly property color white: "#FFFFFF"
    readonly property color windowBackground: "#F7F8FB"
    readonly property color windowOutline: black
    readonly property color splashBand: "#F0FFFFFF"
    readonly property color overlayBackdrop: "#82000000"
    readonly property color navy: "#00205A"
    readonly property color speedTitle: "#03348D"
    readonly property color blue: "#0768C3"
    readonly property color saibaMais: "#0180C3"
    readonly property color chevron: "#033E9F"
    readonly property color headerIcon: "#011E8F"
    readonly property color ring: "#345CE8"
    readonly property color cardUnderline: "#389AF6"
    readonly property color menuSeparator: "#595959"
    readonly property color pageSeparator: "#B4B4B4"
    readonly property color speedUnit: "#5E5E5E"
    readonly property color titleBarIcon: "#C3C3C3"
    readonly property color banner: "#393030"
    readonly property color processingCard: "#FBFBFB"
    readonly property color cardGradientBottom: "#FCFCFC"
    readonly property color cardGradientTop: "#DFEAF9"
    readonly property color warning: "#F86868"
    readonly property color codePanel: "#7D7D7D"
    readonly property color codePanelOutline: "#727272"
    readonly property color overlayClose: "#585858"
    readonly property color selection: "#7F2A96FF"
    readonly property color scrollBackground: "#F0F0F0"
    readonly property color messageBar: "#353535"
    readonly property color messageBarText: "#FBFBFB"
    readonly property color toast: "#1CD18D"
    readonly property color messageShadow: "#787878"

    // ---- type --------------------------------------------------------------
    // Families are used by name; where one is missing the program maps it to
    // a bundled look-alike at start-up.
    readonly property string fontDin: "URW DIN"
    readonly property string fontSfPro: "SF Pro Text"
    readonly property string fontPoppins: "Poppins"
    readonly property string fontOutput: "MS Reference Sans Serif"

    readonly property TextStyle titleBarText: TextStyle { family: root.fontDin; size: 15; weight: Font.Medium; color: root.white }
    // Menu entries sit 10 to the right of their icon.
    readonly property TextStyle menuText: TextStyle { family: root.fontDin; size: 15; weight: Font.Medium; color: root.black }
    readonly property real menuTextGap: 10
    readonly property TextStyle saibaMaisText: TextStyle { family: root.fontDin; size: 20; weight: Font.Medium; color: root.white }
    readonly property TextStyle speedCounterText: TextStyle { family: root.fontDin; size: 180; weight: Font.DemiBold; color: root.navy }
    readonly property TextStyle speedUnitText: TextStyle { family: root.fontSfPro; size: 40; weight: Font.Normal; color: root.speedUnit }
    readonly property TextStyle speedTitleText: TextStyle { family: root.fontDin; size: 50; weight: Font.Medium; color: root.speedTitle }
    readonly property TextStyle cardValueText: TextStyle { family: root.fontDin; size: 50; weight: Font.DemiBold; color: root.navy }
    readonly property TextStyle cardTitleText: TextStyle { family: root.fontDin; size: 20; weight: Font.Bold; color: root.blue }
    readonly property TextStyle cardUnitText: TextStyle { family: root.fontDin; size: 20; weight: Font.Normal; color: root.blue }
    readonly property TextStyle headerValueText: TextStyle { family: root.fontDin; size: 20; weight: Font.DemiBold; color: root.navy }
    readonly property TextStyle headerCaptionText: TextStyle { family: root.fontDin; size: 15; weight: Font.Medium; color: root.blue }
    readonly property TextStyle bannerText: TextStyle { family: root.fontDin; size: 18; weight: Font.Medium; color: root.white; letterSpacing: 1 }
    readonly property TextStyle processingText: TextStyle { family: root.fontDin; size: 16; weight: Font.Bold; color: root.blue }
    readonly property TextStyle outputText: TextStyle { family: root.fontOutput; size: 14; weight: Font.Normal; color: root.black }
    readonly property TextStyle overlayTitleLeadText: TextStyle { family: root.fontDin; size: 21; weight: Font.DemiBold; color: root.navy; letterSpacing: 1 }
    readonly property TextStyle overlayTitleText: TextStyle { family: root.fontDin; size: 20; weight: Font.Medium; color: root.blue }
    readonly property TextStyle overlayWarningText: TextStyle { family: root.fontDin; size: 15; weight: Font.Medium; color: root.warning }
    readonly property TextStyle overlayStepText: TextStyle { family: root.fontDin; size: 16; weight: Font.DemiBold; color: root.blue }
    readonly property TextStyle overlayBulletText: TextStyle { family: root.fontDin; size: 13; weight: Font.Normal; color: root.black }
    readonly property TextStyle overlayCodeText: TextStyle { family: root.fontDin; size: 14; weight: Font.Normal; color: root.black; literal: true }
    readonly property TextStyle copyCodeText: TextStyle { family: root.fontDin; size: 12; weight: Font.Medium; color: root.white }
    readonly property TextStyle discreetText: TextStyle { family: root.fontSfPro; size: 16; weight: Font.Light; color: root.messageBarText }
    readonly property TextStyle toastText: TextStyle { family: root.fontPoppins; size: 16; weight: Font.Medium; color: root.white }

    // ---- shadows (all towards the bottom right) ---------------------------
    readonly property ShadowStyle sideMenuShadow: ShadowStyle { distance: 5; softness: 0.6; opacity: 0.1; color: "#003E78" }
    readonly property ShadowStyle subMenuShadow: ShadowStyle { distance: 5; softness: 0.5; opacity: 0.1; color: "#003E78" }
    readonly property ShadowStyle saibaMaisShadow: ShadowStyle { distance: 5; softness: 1.0; opacity: 0.8; color: "#003E78" }
    readonly property ShadowStyle processingCardShadow: ShadowStyle { distance: 5; softness: 0.5; opacity: 0.3; color: "#003E78" }
    readonly property ShadowStyle speedCardShadow: ShadowStyle { distance: 3; softness: 0.8; opacity: 0.3; color: "#BABABA" }
    readonly property ShadowStyle speedCardRowShadow: ShadowStyle { distance: 5; softness: 1.0; opacity: 0.3; color: "#0F68BC" }
    readonly property ShadowStyle titleBarShadow: ShadowStyle { distance: 5; softness: 0.3; opacity: 0.8; color: "#989898" }
    readonly property ShadowStyle overlayCardShadow: ShadowStyle { distance: 4; softness: 0.6; opacity: 0.8; color: "#848484" }
    readonly property ShadowStyle discreetShadow: ShadowStyle { distance: 3; softness: 1; opacity: 0.3; color: root.messageShadow }
    readonly property ShadowStyle toastShadow: ShadowStyle { distance: 3; softness: 1; opacity: 1; color: root.messageShadow }

    // ---- geometry shared by several controls ------------------------------
    // The three columns of the identity headers and of the speed cards, in
    // per cent of the row.
    readonly property var columnShares: [33.68, 33.32, 33.0]
    readonly property real titleBarHeight: 33
    readonly property real titleBarButtonWidth: 40
    readonly property real sideMenuWidth: 221
    // Header icons sit at the far left of their column in a cell this wide.
    readonly property real headerIconCellWidth: 40
    readonly property real headerTextRightMargin: 5
    // A menu entry's ring and chevron cells, and the ring's inset from the left.
    readonly property real menuCellWidth: 34
    readonly property real menuCellHeight: 47
    readonly property real menuCellInset: 6
    readonly property real menuEntryHeight: 48
    // A speed card lies this far inside its slot; its title icon has a cell
    // of its own at the title's left.
    readonly property real speedCardInset: 15
    readonly property real cardIconCellWidth: 50
    readonly property real cardIconCellHeight: 42
    // The right margin of a card's note ("parcial"), clear of the rounded corner.
    readonly property real cardNoteMargin: 14
    // Panels of a page keep this distance from each other and the page edge.
    readonly property real panelMargin: 10

    // ---- corner radii (every other rectangle is square) -------------------
    readonly property real saibaMaisRadius: 13
    readonly property real speedCardRadius: 20
    readonly property real processingCardRadius: 10  // the two top corners only
    readonly property real overlayCardRadius: 10
    readonly property real codePanelRadius: 7

    // ---- separators ------------------------------------------------------
    // A stroke thinner than a pixel is drawn as a 1-pixel line at that coverage.
    readonly property real menuSeparatorHeight: 1
    readonly property real menuSeparatorThickness: 0.1
    readonly property real menuSeparatorOpacity: 0.1
    readonly property real pageSeparatorThickness: 0.5
    readonly property real pageSeparatorOpacity: 0.5
    readonly property real cardUnderlineThickness: 2

    // ---- speed cards -----------------------------------------------------
    readonly property Gradient cardGradient: Gradient {
        orientation: Gradient.Vertical
        GradientStop { position: 0.0; color: root.cardGradientTop }
        GradientStop { position: 1.0 - 0.0031; color: root.cardGradientBottom }
    }

    // ---- output panel ----------------------------------------------------
    readonly property real scrollBarSize: 16
    // The desktop's classic scroll bar: light track, grey thumb, an arrow
    // button at each end; and the frame of a plain memo.
    readonly property color scrollThumb: "#CDCDCD"
    readonly property color scrollThumbHover: "#A6A6A6"
    readonly property color scrollThumbPressed: "#606060"
    readonly property color scrollArrow: "#606060"
    readonly property color scrollArrowHover: "#DADADA"
    readonly property color memoFrame: "#7A7A7A"
    readonly property color memoFrameFocus: "#0078D7"

    // ---- assets ------------------------------------------------------------
    readonly property string assetRoot: "qrc:/qt/qml/Quillmar/assets/"

    // Typed groups, so every member is known where it is used. Each icon's
    // drawn size is the size its SVG declares.
    component IconSet: QtObject {
        required property string base
        readonly property url ring: base + "svg/ring.svg"                // 15 x 15, own colour
        readonly property url ringSmall: base + "svg/ring-small.svg"     // 15 x 15
        readonly property url help: base + "svg/help.svg"                // 24 x 24, own colour
        readonly property url chevron: base + "svg/chevron-right.svg"    // 12 x 12
        readonly property url minimize: base + "svg/minimize.svg"        // 14 x 2
        readonly property url maximize: base + "svg/maximize.svg"        // 18 x 18
        readonly property url close: base + "svg/close.svg"              // 18 x 18, title bar
        readonly property url closeLarge: base + "svg/close-large.svg"   // 26 x 26, overlay
        readonly property url download: base + "svg/cloud-download.svg"  // 24 x 24
        readonly property url upload: base + "svg/cloud-upload.svg"      // 24 x 24
        readonly property url ping: base + "svg/ping-bars.svg"           // 24 x 24
        readonly property url ipAddress: base + "svg/ip-network.svg"     // 24 x 24
        readonly property url provider: base + "svg/globe.svg"           // 24 x 24
        readonly property url system: base + "svg/laptop.svg"            // 24 x 24
        readonly property url device: base + "svg/monitor.svg"           // 24 x 24
        readonly property url user: base + "svg/person.svg"              // 27 x 27
        readonly property url copy: base + "svg/copy.svg"                // 18 x 18
        readonly property url save: base + "svg/save.svg"                // 18 x 18
    }
    readonly property IconSet icon: IconSet { base: root.assetRoot }

    component LottieSet: QtObject {
        required property string base
        readonly property url splashStrip: base + "lottie/progress_strip.json"  // loops, stretched
        readonly property url particleRing: base + "lottie/particle_ring.json"  // opacity 0.2, fitted
        readonly property url start: base + "lottie/start_button.json"          // one shot, rests at 0.03
        readonly property url pulseMark: base + "lottie/pulse_mark.json"        // loops, fitted
        readonly property url gears: base + "lottie/gears.json"                 // loops, stretched
        readonly property url exclamation: base + "lottie/exclamation.json"     // loops, stretched
    }
    readonly property LottieSet lottie: LottieSet { base: root.assetRoot }
    readonly property real startRestingProgress: 0.03
    readonly property real particleRingRestingOpacity: 0.2

    // The splash's pictures and the home picture are decoded ahead of their
    // windows by the program's picture provider (the logo at the size the
    // splash asks for it); the brand symbol is read from its file.
    component PictureSet: QtObject {
        required property string base
        readonly property url splash: "image://pictures/splash_background.png"  // stretched
        readonly property url logo: "image://pictures/logo.png"                 // fitted
        readonly property url symbol: base + "pictures/brand_symbol.png"       // fitted
        readonly property url home: "image://pictures/home_promo.png"           // stretched
    }
    readonly property PictureSet picture: PictureSet { base: root.assetRoot }

    // Application icon in 16, 20, 24, 32, 40, 48, 64 and 256 pixels.
    function appIcon(size) {
        return root.assetRoot + "icon/quillmar-" + size + ".png"
    }
}
