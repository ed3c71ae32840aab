// words.js: every word the page and its scripts show or announce, in English and in the
// course's language (<html lang>), whose table words_LANG.js brings before this script runs;
// English stands in for the rest; and the part that puts them in the page.
'use strict';
(function () {
  // A translation (words_LANG.js) adds its table under its language tag, with the keys of
  // the English one; a key it lacks is said in English, and marked so (lang="en") for a
  // screen reader.
  const tables = {
    en: {
      lesson: 'Lesson: {0}',
      leftAt: 'You left this course at the lesson {0}.',
      leftSomewhere: 'You left this course at a lesson.',
      resume: 'Resume', startAgain: 'Start again', playAgain: 'Play again', leave: 'Leave',
      reader: 'Screen reader', enter: 'Enter', backspace: 'Backspace', esc: 'Esc',
      screen: 'Lesson screen', typing: 'Your answer',
      turn: 'Turn the phone sideways for a larger screen.',
      hintKeys: 'Type on the keyboard. Ctrl-C leaves the course; your place is kept.',
      hintTouch: 'Tap the screen to type. Leave ends the course; your place is kept.',
      typed: 'You typed: {0}',
      stopped: '\nthe player stopped: {0}\n',
      refused: 'The bookmark could not be used, so the course starts again.',
      fullScreen: 'Full screen', leaveFullScreen: 'Leave full screen',
      ownWindow: 'Open in its own window',
      movedAway: 'The course goes on in its own window.',
      blocked: 'The browser did not open the window: allow this site to open windows.',
      yourName: 'Your name', saveRecord: 'Save my record',
      saveUnfinished: 'Save my unfinished record',
      recordWhat: 'The file shows your teacher what you did: hand it in.',
      nameFirst: 'Type your name first.',
      savedUnread: 'The saved place in this course could not be read, so it starts again.',
      platformDown: 'The learning platform did not answer: your results cannot be saved ' +
        'here, and this play will not be kept.',
    },
    ...window.lecternWordTables,
  };
  const lang = (document.documentElement.lang || 'en').toLowerCase();
  const own = tables[lang] || tables[lang.split('-')[0]] || null;
  const table = own || tables.en;
  const english = lang.split('-')[0] === 'en';

  // Whether `key` is said in English on a page of another language (one without a table
  // says every key so).
  const stands = (key) => !english && (own === null || own[key] === undefined);
  // The words of `key`, {0} and the like replaced by `args`.
  function say(key, ...args) {
    const text = table[key] !== undefined ? table[key] : tables.en[key];
    if (text === undefined) throw new Error('no words for ' + key);
    return text.replace(/\{(\d)\}/g, (m, i) => args[i]);
  }

  // The page's parts reach the table here (this script runs before theirs).
  window.lecternWords = {
    say,
    // Sets the text of `element` to the words of `key`, marked as English where they
    // stand in for the page's language.
    put(element, key, ...args) {
      element.textContent = say(key, ...args);
      if (stands(key)) element.setAttribute('lang', 'en');
      else element.removeAttribute('lang');
    },
    // Sets the attribute `name` (an accessible name) of `element` likewise.
    label(element, name, key) {
      element.setAttribute(name, say(key));
      if (stands(key)) element.setAttribute('lang', 'en');
    },
    english: stands,
    // For the tests: the keys and the languages the table holds.
    keys: () => Object.keys(tables.en),
    languages: () => Object.keys(tables),
  };
})();

// The words part: the page's words put in at once (its controls, its hint for touch or
// keys, the course's title), and the lesson under way in the header.
window.lectern.load((function () {
  const words = window.lecternWords;
  const touchOnly = window.matchMedia('(hover: none) and (pointer: coarse)');
  const off = new AbortController();
  let page = null;
  let heard = [];

  const hint = () => words.put(page.$('hint'), touchOnly.matches ? 'hintTouch' : 'hintKeys');
  function where(lesson) {
    if (lesson === null) page.change(page.$('where'), 'textContent', '');
    else words.put(page.$('where'), 'lesson', lesson);
  }

  return {
    activate(p) {
      page = p;
      for (const el of document.querySelectorAll('[data-word]')) words.put(el, el.dataset.word);
      hint();
      touchOnly.addEventListener('change', hint, { signal: off.signal });
      document.title = window.lecternCourse.title;
      page.$('title').textContent = window.lecternCourse.title;
      heard = [page.on('start', (start) => where(start.lesson)), page.on('lesson', where)];
    },
    dispose() {
      for (const h of heard) h.dispose();
      off.abort();
    },
  };
})());
