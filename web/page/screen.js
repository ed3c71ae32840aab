// screen.js: the lesson screen, the terminal widget: made within the page's policy on
// styles, in the system's colours, its typed text told to the page as 'type'.
'use strict';
window.lectern.load((function () {
  const course = window.lecternCourse;
  const off = new AbortController();  // the page's own listeners, until dispose()
  const signal = { signal: off.signal };
  let page = null;
  let typed = null;

  // The widget writes its styles into <style> elements, which the page's policy (styles
  // from the site's own files only) refuses, even empty; it gets inert elements instead,
  // whose text goes into constructed style sheets, which only the site's own scripts make.
  const createElement = document.createElement;
  function inertStyle(name, options) {
    if (String(name).toLowerCase() !== 'style') return createElement.call(this, name, options);
    const element = createElement.call(this, 'lectern-style');
    let sheet = null;
    const put = (css) => {
      if (!sheet) {
        sheet = new CSSStyleSheet();
        document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
      }
      sheet.replaceSync(String(css));
    };
    for (const property of ['textContent', 'innerText']) {
      Object.defineProperty(element, property, { set: put, get() { return ''; } });
    }
    return element;
  }
  // Its style attributes (a selection's colours) likewise: the same text through the
  // element's style object, which the policy allows.
  const setAttribute = Element.prototype.setAttribute;
  function styleAttribute(name, value) {
    if (String(name).toLowerCase() === 'style' && this.style) this.style.cssText = String(value);
    else setAttribute.call(this, name, value);
  }

  // Light or dark as the system is set, both well above 4.5:1.
  const dark = window.matchMedia('(prefers-color-scheme: dark)');
  const theme = () => (dark.matches
    ? { background: '#000000', foreground: '#d8d8d8', cursor: '#d8d8d8', cursorAccent: '#000000',
      selectionBackground: '#4a6a9a' }
    : { background: '#fdfdfd', foreground: '#1a1a1a', cursor: '#1a1a1a', cursorAccent: '#fdfdfd',
      selectionBackground: '#a8c8f0' });

  // A monospace cell is about 0.6 of its font wide and 1.15 high: the widget starts near
  // the size that fits, as changing it later costs it a second layout before the first screen.
  // So does its height: the rows config.lsn asks for, which the player opens the console with.
  function make(page) {
    const sizes = window.lecternFit;  // the fitting rule (fit.js)
    const rows = Math.min(255, Math.max(1, Math.floor(Number(course.rows)) || 25));
    const guess = Math.min(Math.floor((document.documentElement.clientWidth - 16) / (80 * 0.61)),
                           Math.floor((window.innerHeight - 150) / (rows * 1.15)));
    const term = new Terminal({
      cols: 80, rows, scrollback: 0, cursorBlink: false, fontFamily: 'monospace',
      fontSize: Math.min(sizes.maxFont, Math.max(sizes.minFont, guess)), allowProposedApi: false, theme: theme(),
    });
    term.open(page.$('screen'));
    window.lecternWords.label(term.textarea, 'aria-label', 'screen');
    // The drawn rows are no reading matter (a screen reader gets the page's log instead).
    term.element.querySelector('.xterm-screen').setAttribute('aria-hidden', 'true');
    dark.addEventListener('change', () => { term.options.theme = theme(); }, signal);
    // Tab moves the focus on to the page's controls, as everywhere on the web, so that the
    // keyboard can leave the screen; Control-I still types the Tab key. Ctrl-C with text
    // selected is the browser's copy (the widget gives the selection), as in any terminal.
    term.attachCustomKeyEventHandler((e) => {
      const plain = !e.ctrlKey && !e.altKey && !e.metaKey;
      if (e.key === 'Tab' && plain) return false;
      if (e.ctrlKey && !e.altKey && !e.metaKey && (e.key === 'c' || e.key === 'C') &&
          term.hasSelection()) return false;
      return true;
    });
    const typed = term.onData((text) => page.tell('type', text));
    page.term = term;
    return typed;
  }

  return {
    activate(p) {
      page = p;
      document.createElement = inertStyle;
      Element.prototype.setAttribute = styleAttribute;
      typed = make(page);
    },
    dispose() {
      typed.dispose();
      off.abort();
      page.term.dispose();
      page.term = null;
      document.createElement = createElement;
      Element.prototype.setAttribute = setAttribute;
    },
  };
})());
