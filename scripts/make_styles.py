#!/usr/bin/env python3
"""Writes the 25 window styles into styles/ from the palettes below.

Every style is the same set of rules filled with its own colours, so that each theme styles
every kind of widget the program shows. Edit a palette (or the rules) here and run
`python3 scripts/make_styles.py`; the files are committed, the build only embeds them, and a
test fails when they differ from what this script writes.

Convention that the style test relies on: the first rule of every file is `QWidget { ... }`
and holds the main text colour (`color`) and background (`background-color`). Every rule that
sets a background behind text also sets its `color`, so each text/background pair can be
checked for contrast (4.5:1, the WCAG AA figure for normal text).

Speed: Qt re-polishes every widget of every window when the style changes, matching each
against the rules filed under its class names. Rules filed under QWidget with a pseudo-state
or a descendant selector are tested for every widget, so the rules name the widget kinds.
"""
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent


# ---- colours ----

def rgb(hex_colour):
    h = hex_colour.lstrip('#')
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def hexc(c):
    return '#%02x%02x%02x' % tuple(max(0, min(255, round(v))) for v in c)


def mix(a, b, t):
    """a moved towards b by t (0..1)."""
    ca, cb = rgb(a), rgb(b)
    return hexc(tuple(x + (y - x) * t for x, y in zip(ca, cb)))


def lighter(c, t):
    return mix(c, '#ffffff', t)


def darker(c, t):
    return mix(c, '#000000', t)


def luminance(c):
    def channel(v):
        v /= 255
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(v) for v in rgb(c))
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


# ---- palettes ----

class Theme:
    def __init__(self, file, title, about, window, text, base, accent, button, button_text=None,
                 accent_text=None, button_end=None, border=None, focus=None, radius=3,
                 gloss='soft', base_text=None, groove=None, handle=None, tab_selected=None,
                 header=None):
        self.file, self.title, self.about = file, title, about
        self.window, self.text, self.base, self.accent = window, text, base, accent
        self.dark = luminance(window) < 0.2
        self.base_text = base_text or text
        self.accent_text = accent_text or best_text(accent)
        self.button = button
        self.button_end = button_end or (darker(button, 0.10) if not self.dark
                                         else darker(button, 0.18))
        self.button_text = button_text or best_text(button, text)
        self.border = border or mix(window, text, 0.32)
        self.focus = focus or accent
        self.radius = radius
        self.gloss = gloss
        self.groove = groove or mix(window, text, 0.22)
        self.handle = handle or (lighter(button, 0.35) if not self.dark else lighter(button, 0.25))
        self.tab_selected = tab_selected or base
        self.header = header or mix(base, text, 0.10)


def fitted(text, top, end, gloss):
    """The gradient top..end, darkened or lightened just enough for text to read on it."""
    light_text = luminance(text) > luminance(mix(top, end, 0.5))
    for _ in range(60):
        if min(contrast(text, s) for s in stops(top, end, gloss)) >= 4.6:
            return top, end
        shift = darker if light_text else lighter
        top, end = shift(top, 0.03), shift(end, 0.03)
    raise ValueError('no readable button for text %s' % text)


def best_text(bg, preferred=None):
    if preferred and contrast(preferred, bg) >= 4.5:
        return preferred
    return '#111111' if contrast('#111111', bg) >= contrast('#ffffff', bg) else '#ffffff'


THEMES = [
    Theme('Air.Style', 'Air', 'light and airy: pale sky, white fields, clear blue.',
          window='#eef4fa', text='#1d2b3a', base='#ffffff', accent='#2a6fb8',
          button='#fbfdff', button_end='#e2ebf4', border='#b5c6d8', radius=4),
    Theme('Amakrits.Style', 'Amakrits', 'dark slate with warm amber highlights.',
          window='#2d3140', text='#e4e7ef', base='#363b4d', accent='#e39a4c',
          button='#474d63', border='#5a6178', radius=3),
    Theme('AquaGraphite.style', 'Aqua Graphite',
          'light graphite greys with rounded, glossy aqua-grey buttons.',
          window='#d9dcdf', text='#1c1f22', base='#f5f6f7', accent='#2b6f93',
          button='#f7f8f9', button_end='#b4bcc4', border='#8d969f', radius=10, gloss='glass'),
    Theme('Blend.Style', 'Blend', 'dark charcoal blended with blue-violet gradients.',
          window='#33343a', text='#e8e8ee', base='#292a2f', accent='#5b5fcf',
          button='#53556a', button_end='#3a3b48', border='#5f6172', radius=4),
    Theme('Dark.style', 'Dark', 'plain dark greys with a blue highlight.',
          window='#2b2b2b', text='#e6e6e6', base='#1f1f1f', accent='#2f6fc6',
          button='#3c3c3c', button_end='#353535', border='#555555', radius=3, gloss='flat'),
    Theme('Copper.style', 'Copper', 'dark bronze brown with polished copper.',
          window='#2e211b', text='#f2e2d2', base='#251a15', accent='#c27a3e',
          button='#9a6440', button_end='#6b4226', button_text='#fff3e6', border='#b87333',
          radius=4, gloss='metal', groove='#5a3e2d', handle='#d9955b'),
    Theme('PuertoRico.style', 'Puerto Rico', 'fresh mint and Puerto Rico teal.',
          window='#e4f4ef', text='#123a33', base='#ffffff', accent='#1b7a67',
          button='#8ed4c2', button_end='#59baa3', button_text='#0b2a24', border='#4fa792',
          radius=4),
    Theme('MaterialOxfordBlue.style', 'Material Oxford Blue',
          'flat material surfaces in deep Oxford blue with an amber accent.',
          window='#0f213d', text='#e3eaf5', base='#142a4d', accent='#ffb300',
          button='#23406f', button_end='#23406f', border='#2f4f82', radius=2, gloss='flat',
          header='#1a3560'),
    Theme('GoldenGraphite.style', 'Golden Graphite', 'graphite greys trimmed with gold.',
          window='#2a2b2e', text='#ece6d6', base='#212225', accent='#d4a93a',
          button='#505157', button_end='#37383c', border='#8c7434', radius=3, gloss='metal',
          handle='#e2bd5a'),
    Theme('Calypso.Style', 'Calypso', 'deep calypso blue with a sunny yellow accent.',
          window='#2a5a6e', text='#f1f8fb', base='#1f4657', accent='#f2c14e',
          button='#4a87a0', button_end='#34677d', button_text='#f1f8fb', border='#5d94aa',
          radius=4),
    Theme('WedgewoodLight.Style', 'Wedgewood Light', 'porcelain white with Wedgewood blue.',
          window='#eef3f7', text='#1d3345', base='#ffffff', accent='#44728b',
          button='#ffffff', button_end='#dbe6ee', border='#9db4c6', radius=3),
    Theme('Light.Style', 'Light', 'plain light greys with a blue highlight.',
          window='#f3f3f3', text='#1b1b1b', base='#ffffff', accent='#0a5fc0',
          button='#fdfdfd', button_end='#e8e8e8', border='#b4b4b4', radius=3, gloss='flat'),
    Theme('Gray.Style', 'Gray', 'neutral mid greys, nothing but grey.',
          window='#b8bbbe', text='#111213', base='#d7d9db', accent='#4a525c',
          button='#d2d4d6', button_end='#a9adb1', border='#7d8287', radius=3,
          groove='#8d9297', tab_selected='#d0d2d4'),
    Theme('Blue.Style', 'Blue', 'rich blues with a light sky highlight.',
          window='#1b3a66', text='#eaf2ff', base='#14305a', accent='#79b6ff',
          button='#3463a6', button_end='#234a82', border='#3e6aa8', radius=4),
    Theme('Green.Style', 'Green', 'dark forest green with a leaf-green highlight.',
          window='#1e3a29', text='#e6f4ea', base='#163021', accent='#6cc48a',
          button='#3a6b4c', button_end='#274c36', border='#3f6e50', radius=4),
    Theme('RubyGraphite.Style', 'Ruby Graphite', 'graphite greys set with ruby red.',
          window='#2a2a2e', text='#ececec', base='#212125', accent='#c0283f',
          button='#4d4d53', button_end='#36363a', border='#6b3540', radius=3, gloss='metal',
          focus='#e0475e', handle='#d8455b'),
    Theme('GreenMedium.Style', 'Green Medium', 'medium sage green, lighter than Green.',
          window='#4a7a52', text='#ffffff', base='#3b6642', accent='#d4ec8a',
          button='#3f6a46', button_end='#325838', border='#86b08c', radius=4,
          groove='#2f5235', handle='#e6f3c0', tab_selected='#3b6642'),
    Theme('CoralCrystal.Style', 'Coral Crystal', 'light and glassy, in coral pinks.',
          window='#fff3ee', text='#3a1f18', base='#ffffff', accent='#ff8a66',
          accent_text='#2a0e06', button='#ffe4da', button_end='#ff9f80',
          button_text='#3a1208', border='#f08a6a', radius=6, gloss='glass'),
    Theme('CoralDark.Style', 'Coral Dark', 'dark warm greys with coral.',
          window='#2a2020', text='#f5e6e2', base='#211919', accent='#ff7f50',
          button='#4e3835', button_end='#3a2827', border='#8a4a3a', radius=4, focus='#ff7f50'),
    Theme('EmeraldCrystal.Style', 'Emerald Crystal', 'light and glassy, in emerald greens.',
          window='#edf9f3', text='#0f3323', base='#ffffff', accent='#0f7a52',
          button='#d3f5e5', button_end='#6fd3a5', button_text='#0a2e1f', border='#4fbf8c',
          radius=6, gloss='glass'),
    Theme('EmeraldDark.Style', 'Emerald Dark', 'deep green-black with emerald.',
          window='#12261d', text='#dff5ea', base='#0c1c15', accent='#2ecc71',
          button='#245540', button_end='#173a2b', border='#2a6a4c', radius=4),
    Theme('Jet.Style', 'Jet', 'jet black, sharp and flat, with an electric blue highlight.',
          window='#0b0b0c', text='#f2f2f2', base='#000000', accent='#3d8bfd',
          button='#1e1e21', button_end='#1e1e21', border='#3a3a3f', radius=2, gloss='flat',
          header='#161618'),
    Theme('Radiant.Style', 'Radiant', 'warm and bright: sunlit cream and orange.',
          window='#fff8e8', text='#3a2500', base='#ffffff', accent='#ff9800',
          button='#fff0c2', button_end='#ffc94d', button_text='#3a2500', border='#e0a030',
          radius=5, gloss='glass'),
    Theme('Sterling.Style', 'Sterling', 'brushed sterling silver.',
          window='#e3e5e8', text='#1e2227', base='#f7f8f9', accent='#56657a',
          button='#fbfcfd', button_end='#bfc5cc', border='#8e969f', radius=3, gloss='metal'),
    Theme('Vapor.Style', 'Vapor', 'night purple with neon pink and cyan.',
          window='#1f1433', text='#f5e9ff', base='#170f27', accent='#ff71ce',
          accent_text='#1a0520', button='#452870', button_end='#2c184a', border='#01cdfe',
          focus='#ff71ce', radius=4, groove='#01cdfe', handle='#ff71ce', header='#2d1b4a'),
]


# ---- rules ----

def gradient(top, bottom, gloss):
    if gloss == 'flat' or top == bottom:
        return top
    if gloss == 'glass':
        # A crystal look: a bright upper half breaking into the deeper colour.
        return ('qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %s, stop:0.48 %s, '
                'stop:0.52 %s, stop:1 %s)' % (lighter(top, 0.4), top, mix(top, bottom, 0.55),
                                                bottom))
    if gloss == 'metal':
        return ('qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %s, stop:0.45 %s, '
                'stop:0.55 %s, stop:1 %s)' % (lighter(top, 0.2), top, mix(top, bottom, 0.6),
                                                bottom))
    return 'qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %s, stop:1 %s)' % (top, bottom)


def stops(top, bottom, gloss):
    if gloss == 'flat' or top == bottom:
        return [top]
    if gloss == 'glass':
        return [lighter(top, 0.4), top, mix(top, bottom, 0.55), bottom]
    if gloss == 'metal':
        return [lighter(top, 0.2), top, mix(top, bottom, 0.6), bottom]
    return [top, bottom]


def sheet(t):
    d = {}
    d['window'], d['text'], d['base'], d['base_text'] = t.window, t.text, t.base, t.base_text
    d['accent'], d['accent_text'], d['border'], d['focus'] = (t.accent, t.accent_text,
                                                               t.border, t.focus)
    d['radius'] = t.radius
    d['small_radius'] = min(t.radius, 3)
    d['disabled'] = mix(t.window, t.text, 0.45)
    d['disabled_base'] = mix(t.base, t.window, 0.5)
    button = fitted(t.button_text, t.button, t.button_end, t.gloss)
    d['button'] = gradient(*button, t.gloss)
    d['button_text'] = t.button_text
    # Hover leans towards the accent, pressed further and upside down; the text stays.
    hover = fitted(t.button_text, mix(button[0], t.accent, 0.18),
                   mix(button[1], t.accent, 0.18), t.gloss)
    d['hover'] = gradient(*hover, t.gloss)
    d['hover_text'] = t.button_text
    pressed_gloss = 'soft' if t.gloss != 'flat' else 'flat'
    pressed = fitted(t.button_text, mix(button[1], t.accent, 0.30),
                     mix(button[0], t.accent, 0.30), pressed_gloss)
    d['pressed'] = gradient(*pressed, pressed_gloss)
    d['pressed_text'] = t.button_text
    d['_pairs'] = [('button', t.button_text, stops(*button, t.gloss)),
                   ('hover', t.button_text, stops(*hover, t.gloss)),
                   ('pressed', t.button_text, stops(*pressed, pressed_gloss))]
    d['disabled_button'] = mix(t.button_end, t.window, 0.6)
    d['disabled_button_text'] = mix(d['disabled_button'], t.button_text, 0.45)
    d['disabled_border'] = mix(t.border, t.window, 0.45)
    d['alternate'] = mix(t.base, t.base_text, 0.04)
    d['row_hover'] = mix(t.base, t.accent, 0.14)
    d['row_hover_text'] = best_text(d['row_hover'], t.base_text)
    d['grid'] = mix(t.base, t.base_text, 0.16)
    d['header'] = gradient(lighter(t.header, 0.06) if not t.dark else lighter(t.header, 0.04),
                           t.header, 'soft' if t.gloss != 'flat' else 'flat')
    d['header_text'] = best_text(t.header, t.base_text)
    d['tab'] = mix(t.window, t.text, 0.10)
    d['tab_text'] = best_text(d['tab'], t.text)
    d['tab_hover'] = mix(d['tab'], t.accent, 0.15)
    d['tab_hover_text'] = best_text(d['tab_hover'], t.text)
    d['tab_selected'] = t.tab_selected
    d['tab_edge'] = mix(t.border, t.window, 0.3)
    d['tab_selected_text'] = best_text(t.tab_selected, t.base_text)
    d['groove'] = t.groove
    d['handle'] = gradient(lighter(t.handle, 0.25), t.handle, 'soft')
    d['handle_border'] = mix(t.handle, t.text if not t.dark else t.window, 0.45)
    d['handle_hover'] = t.accent
    d['scroll'] = mix(t.window, t.text, 0.05)
    d['scroll_handle'] = mix(t.window, t.text, 0.30)
    d['scroll_hover'] = mix(t.window, t.accent, 0.6)
    d['menu'] = t.base
    d['menu_text'] = t.base_text
    d['tooltip'] = mix(t.base, t.accent, 0.12)
    d['tooltip_text'] = best_text(d['tooltip'], t.base_text)
    d['title'], d['about'] = t.title, t.about
    d['arrow'] = t.button_text
    d['combo_arrow'] = t.base_text
    return TEMPLATE % d, check_pairs(t, d)


def check_pairs(t, d):
    """The text/background pairs the template puts together, with all gradient stops."""
    pairs = [
        ('main', t.text, [t.window]),
        ('fields', t.base_text, [t.base]),
        ('selection', t.accent_text, [t.accent]),
        ('alternate row', t.base_text, [d['alternate']]),
        ('row hover', d['row_hover_text'], [d['row_hover']]),
        ('header', d['header_text'], [t.header, lighter(t.header, 0.06)]),
        ('tab', d['tab_text'], [d['tab']]),
        ('tab hover', d['tab_hover_text'], [d['tab_hover']]),
        ('tab selected', d['tab_selected_text'], [t.tab_selected]),
        ('tooltip', d['tooltip_text'], [d['tooltip']]),
    ]
    pairs += d['_pairs']
    failures = []
    for name, fg, bgs in pairs:
        worst = min(contrast(fg, bg) for bg in bgs)
        if worst < 4.5:
            failures.append('%s %s: %s on %s = %.2f' % (t.file, name, fg, bgs, worst))
    return failures


TEMPLATE = """\
/* Quillane window style "%(title)s": %(about)s */
QWidget {
    color: %(text)s;
    background-color: %(window)s;
    selection-color: %(accent_text)s;
    selection-background-color: %(accent)s;
}

QLabel:disabled, QCheckBox:disabled, QRadioButton:disabled, QGroupBox:disabled {
    color: %(disabled)s;
}

/* Labels lie over other controls in places: they must not hide them. */
QLabel {
    background-color: transparent;
}

QToolTip {
    color: %(tooltip_text)s;
    background-color: %(tooltip)s;
    border: 1px solid %(border)s;
    padding: 3px;
}

/* Buttons */
QPushButton, QToolButton {
    color: %(button_text)s;
    background-color: %(button)s;
    border: 1px solid %(border)s;
    border-radius: %(radius)spx;
    padding: 1px 6px;
}

QPushButton:hover, QToolButton:hover {
    color: %(hover_text)s;
    background-color: %(hover)s;
    border-color: %(focus)s;
}

QPushButton:pressed, QToolButton:pressed, QPushButton:checked, QToolButton:checked {
    color: %(pressed_text)s;
    background-color: %(pressed)s;
    border-color: %(focus)s;
}

QPushButton:focus, QToolButton:focus {
    border-color: %(focus)s;
}

QPushButton:disabled, QToolButton:disabled {
    color: %(disabled_button_text)s;
    background-color: %(disabled_button)s;
    border-color: %(disabled_border)s;
}

QDialogButtonBox > QPushButton {
    min-width: 64px;
    min-height: 20px;
}

/* Text fields and drop-down lists */
QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox, QComboBox {
    color: %(base_text)s;
    background-color: %(base)s;
    border: 1px solid %(border)s;
    border-radius: %(small_radius)spx;
    selection-color: %(accent_text)s;
    selection-background-color: %(accent)s;
}

QLineEdit, QAbstractSpinBox, QComboBox {
    padding: 1px 4px;
}

QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QAbstractSpinBox:focus,
QComboBox:focus, QComboBox:on {
    border-color: %(focus)s;
}

QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QAbstractSpinBox:disabled,
QComboBox:disabled {
    color: %(disabled)s;
    background-color: %(disabled_base)s;
}

QComboBox QAbstractItemView {
    color: %(base_text)s;
    background-color: %(base)s;
    border: 1px solid %(border)s;
    selection-color: %(accent_text)s;
    selection-background-color: %(accent)s;
}

/* Lists, grids and their headers */
QAbstractItemView {
    color: %(base_text)s;
    background-color: %(base)s;
    alternate-background-color: %(alternate)s;
    border: 1px solid %(border)s;
    gridline-color: %(grid)s;
    selection-color: %(accent_text)s;
    selection-background-color: %(accent)s;
}

QAbstractItemView::item:hover {
    color: %(row_hover_text)s;
    background-color: %(row_hover)s;
}

QAbstractItemView::item:selected {
    color: %(accent_text)s;
    background-color: %(accent)s;
}

QHeaderView {
    color: %(header_text)s;
    background-color: %(base)s;
    border: none;
}

QHeaderView::section {
    color: %(header_text)s;
    background-color: %(header)s;
    border: none;
    border-right: 1px solid %(grid)s;
    border-bottom: 1px solid %(border)s;
    padding: 2px 5px;
}

QTableCornerButton::section {
    background-color: %(header)s;
    border: none;
    border-right: 1px solid %(grid)s;
    border-bottom: 1px solid %(border)s;
}

/* Tabs, at the top or at the bottom */
QTabWidget::pane {
    border: 1px solid %(border)s;
}

/* Tabs keep the height the windows give them: no padding or border above or below. */
QTabBar::tab {
    color: %(tab_text)s;
    background-color: %(tab)s;
    border: none;
    border-left: 1px solid %(tab_edge)s;
    border-right: 1px solid %(tab_edge)s;
    padding: 0px 12px;
    margin-right: 2px;
    min-height: 20px;
}

QTabBar::tab:top {
    border-top-left-radius: %(small_radius)spx;
    border-top-right-radius: %(small_radius)spx;
}

QTabBar::tab:bottom {
    border-bottom-left-radius: %(small_radius)spx;
    border-bottom-right-radius: %(small_radius)spx;
}

QTabBar::tab:hover:!selected {
    color: %(tab_hover_text)s;
    background-color: %(tab_hover)s;
}

QTabBar::tab:selected {
    color: %(tab_selected_text)s;
    background-color: %(tab_selected)s;
}

/* The chosen tab carries a stripe of the accent on its outer edge; its text (above) lies
   below the stripe. */
QTabBar::tab:top:selected {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %(accent)s, stop:0.09 %(accent)s, stop:0.1 %(tab_selected)s, stop:1 %(tab_selected)s);
}

QTabBar::tab:bottom:selected {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %(tab_selected)s, stop:0.9 %(tab_selected)s, stop:0.91 %(accent)s, stop:1 %(accent)s);
}

/* Sliders */
QSlider {
    background-color: transparent;
}

QSlider::groove:horizontal {
    height: 4px;
    background-color: %(groove)s;
    border-radius: 2px;
}

QSlider::groove:vertical {
    width: 4px;
    background-color: %(groove)s;
    border-radius: 2px;
}

QSlider::sub-page:horizontal, QSlider::add-page:vertical {
    background-color: %(accent)s;
    border-radius: 2px;
}

/* The hue slider draws its own strip of colours in the groove
   (a rule of the same weight: it must come after the one above). */
quillane--HueSlider::sub-page:horizontal, quillane--HueSlider::add-page:horizontal {
    background-color: transparent;
}

QSlider::handle:horizontal {
    width: 12px;
    margin: -5px 0px;
    background-color: %(handle)s;
    border: 1px solid %(handle_border)s;
    border-radius: 7px;
}

QSlider::handle:vertical {
    height: 12px;
    margin: 0px -5px;
    background-color: %(handle)s;
    border: 1px solid %(handle_border)s;
    border-radius: 7px;
}

QSlider::handle:hover, QSlider::handle:focus {
    background-color: %(handle_hover)s;
    border-color: %(focus)s;
}

QSlider::handle:disabled {
    background-color: %(disabled_button)s;
    border-color: %(disabled_button)s;
}

/* Scroll bars without arrow buttons */
QScrollBar:horizontal {
    height: 12px;
    background-color: %(scroll)s;
    border: none;
    margin: 0px;
}

QScrollBar:vertical {
    width: 12px;
    background-color: %(scroll)s;
    border: none;
    margin: 0px;
}

QScrollBar::handle {
    background-color: %(scroll_handle)s;
    border-radius: 4px;
    margin: 2px;
}

QScrollBar::handle:horizontal {
    min-width: 24px;
}

QScrollBar::handle:vertical {
    min-height: 24px;
}

QScrollBar::handle:hover, QScrollBar::handle:pressed {
    background-color: %(scroll_hover)s;
}

QScrollBar::add-line, QScrollBar::sub-line {
    width: 0px;
    height: 0px;
    border: none;
    background-color: transparent;
}

QScrollBar::add-page, QScrollBar::sub-page {
    background-color: transparent;
}

QAbstractScrollArea::corner {
    background-color: %(scroll)s;
    border: none;
}

/* Menus */
QMenu {
    color: %(menu_text)s;
    background-color: %(menu)s;
    border: 1px solid %(border)s;
    padding: 3px;
}

QMenu::item {
    padding: 3px 20px;
    background-color: transparent;
}

QMenu::item:selected {
    color: %(accent_text)s;
    background-color: %(accent)s;
}

QMenu::item:disabled {
    color: %(disabled)s;
}

QMenu::separator {
    height: 1px;
    background-color: %(border)s;
    margin: 3px 6px;
}

/* Dialogs and message boxes */
QDialog, QMessageBox {
    color: %(text)s;
    background-color: %(window)s;
}

QGroupBox {
    border: 1px solid %(border)s;
    border-radius: %(small_radius)spx;
    margin-top: 8px;
    padding-top: 4px;
}

QGroupBox::title {
    subcontrol-origin: margin;
    left: 8px;
    padding: 0px 3px;
}

QProgressBar {
    color: %(base_text)s;
    background-color: %(base)s;
    border: 1px solid %(border)s;
    border-radius: %(small_radius)spx;
    text-align: center;
}

QProgressBar::chunk {
    background-color: %(accent)s;
}
"""


def main():
    # The styles go to styles/; a test passes --out FOLDER to regenerate them elsewhere and
    # compare them with the committed files.
    out = ROOT / 'styles'
    if len(sys.argv) == 3 and sys.argv[1] == '--out':
        out = pathlib.Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    failures = []
    for theme in THEMES:
        text, problems = sheet(theme)
        failures += problems
        (out / theme.file).write_text(text, encoding='utf-8')
    for line in failures:
        print('low contrast:', line, file=sys.stderr)
    print('wrote %d styles to %s' % (len(THEMES), out))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
