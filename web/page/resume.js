// resume.js: where a play begins: the bookmark kept in local storage (or, inside a
// learning platform, the place the platform keeps), the offer to resume it, and starting
// again.
'use strict';
window.lectern.load((function () {
  const course = window.lecternCourse;
  const words = window.lecternWords;
  // One bookmark for a course's folder, whether its address names index.html or not.
  const bookmarkKey = 'lectern:' + location.pathname.replace(/\/index\.html$/, '/');
  // A bookmark kept under the older key of an address naming index.html moves to this one.
  const olderKey = 'lectern:' + location.pathname;
  const off = new AbortController();
  const signal = { signal: off.signal };
  let page = null;
  let heard = [];
  let storage = null;
  let platform = null;  // {ready}: a learning platform keeps the bookmark instead
  let lesson = null;    // the lesson of the play under way, when known

  // The kept bookmark of this course: {state, lesson}, or null (and forgotten) when there
  // is none of this course's files.
  function savedBookmark() {
    if (olderKey !== bookmarkKey && storage.get(olderKey) !== null) {
      if (storage.get(bookmarkKey) === null) storage.set(bookmarkKey, storage.get(olderKey));
      storage.remove(olderKey);
    }
    try {
      const kept = JSON.parse(storage.get(bookmarkKey));
      if (kept && kept.fingerprint === course.fingerprint) {
        return { state: page.decode(kept.state), lesson: typeof kept.lesson === 'string' ? kept.lesson : null };
      }
    } catch (e) { /* a damaged bookmark is none */ }
    storage.remove(bookmarkKey);
    return null;
  }
  const play = (saved) => page.tell('play', saved);
  const anew = () => { storage.remove(bookmarkKey); play(null); };

  function bookmark(bytes) {
    if (platform) return;
    // Storage full or refused: the course plays on without one.
    storage.set(bookmarkKey, JSON.stringify({
      fingerprint: course.fingerprint, state: page.encode(bytes), lesson,
    }));
  }
  // The player refused the saved bookmark (damaged, edited, or of an older page) and
  // starts the course again: the bookmark is dropped, so that it is never offered again.
  function refused() {
    storage.remove(bookmarkKey);
    page.$('note').hidden = false;
  }
  // A play left with Ctrl-C keeps its bookmark, to be resumed on the next visit.
  function ended(status) {
    if (status !== 130) storage.remove(bookmarkKey);
  }
  function started(start) {
    page.change(page.$('bookmark'), 'hidden', true);
    page.change(page.$('note'), 'hidden', true);
    lesson = start.lesson;
  }

  // Under a platform the place to resume comes from the platform, never local storage.
  function begin() {
    if (platform) {
      platform.ready.then((bytes) => play(bytes ? { state: bytes, lesson: null } : null));
      return;
    }
    const saved = savedBookmark();
    // A tab the browser discarded to save memory comes back where it was, as does the
    // page that the enlarge control opened in a window of its own.
    if (saved && (document.wasDiscarded || location.hash === '#resume')) {
      play(saved);
    } else if (saved) {
      page.$('left-at').textContent = saved.lesson ? words.say('leftAt', saved.lesson) : words.say('leftSomewhere');
      page.tell('phase', 'offer');
      page.$('bookmark').hidden = false;
      page.$('bookmark').scrollIntoView({ block: 'nearest' });
      page.$('resume').focus();
    } else {
      play(null);
    }
  }

  return {
    activate(p) {
      page = p;
      storage = page.storage;
      heard = [
        page.on('platform', (found) => { platform = found; }),
        page.on('begin', begin),
        page.on('start', started),
        page.on('lesson', (name) => { lesson = name; }),
        page.on('bookmark', bookmark),
        page.on('refused', refused),
        page.on('outcome', ended),
      ];
      page.$('restart').addEventListener('click', anew, signal);
      page.$('resume').addEventListener('click', () => play(savedBookmark()), signal);
      page.$('anew').addEventListener('click', () => page.tell('end', anew), signal);
    },
    dispose() {
      for (const h of heard) h.dispose();
      off.abort();
    },
  };
})());
