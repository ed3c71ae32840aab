// record.js: the play record a learner saves at the end of a play ("Save my record"), which
// lectern-kit verify replays: the course's fingerprint, the learner's name, the keys in the
// play's visible time, and the outcome they came to.
'use strict';
(function () {
  const course = window.lecternCourse;
  let keys = '';
  let lastAt = 0;
  let asked = 0, matched = 0, first = false;
  let fromStart = false;  // a resumed play's keys before the resume are not here
  let text = null;

  // `bytes` as the kit escapes text: \n, \\, an extra backslash before each of `also`,
  // printable ASCII as it is and every other byte as \xHH.
  function escaped(bytes, also) {
    let out = '';
    for (const b of bytes) {
      const c = String.fromCharCode(b);
      if (b === 10) out += '\\n';
      else if (b === 92) out += '\\\\';
      else if (also.includes(c)) out += '\\' + c;
      else if (b >= 32 && b < 127) out += c;
      else out += '\\x' + b.toString(16).padStart(2, '0');
    }
    return out;
  }
  const utf8 = (s) => new TextEncoder().encode(s);
  // A key in the key script notation: Enter as \n and a line break after it.
  function keyText(code) {
    if (code === 13) return '\\n\n';
    if (code === 10) return '\\x0a';
    return escaped([code], '{');
  }
  // Microseconds as the seconds of {wait S}, exact to the microsecond.
  const seconds = (micros) => (micros / 1e6).toFixed(6).replace(/0+$/, '').replace(/\.$/, '');

  const box = document.createElement('p');
  box.id = 'record';
  box.hidden = true;
  const words = window.lecternWords;  // the page's words (words.js)
  const label = document.createElement('label');
  const named = document.createElement('span');
  words.put(named, 'yourName');
  const learner = document.createElement('input');
  learner.id = 'learner';
  learner.type = 'text';
  learner.autocomplete = 'name';
  label.append(named, ' ', learner);
  const save = document.createElement('button');
  save.id = 'save-record';
  save.type = 'button';
  words.put(save, 'saveRecord');
  box.append(label, ' ', save);

  function recordText() {
    const platform = window.lecternPlatform;
    const name = platform && platform.learner ? platform.learner : learner.value;
    return ['lectern play record 1', 'course ' + course.fingerprint,
            'name ' + escaped(utf8(name), ''), 'status ' + text.status,
            'message ' + escaped(utf8(text.message), ''), 'score ' + matched + ' ' + asked,
            'keys ' + keys.length].join('\n') + '\n' + keys + '\nend\n';
  }
  save.addEventListener('click', () => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([recordText()], { type: 'text/plain' }));
    link.download = 'play-record.txt';
    document.body.appendChild(link);
    link.click();
    link.remove();
  });

  window.lecternRecord = {
    start(resumed) {
      keys = '';
      lastAt = 0;
      asked = 0; matched = 0; first = false;
      fromStart = !resumed;
      text = null;
      box.hidden = true;
    },
    key(code, at) {
      if (at > lastAt) keys += '{wait ' + seconds(at - lastAt) + '}';
      lastAt = Math.max(lastAt, at);
      keys += keyText(code);
    },
    asked() { asked++; first = true; },
    judged(match) { if (first && match) matched++; first = false; },
    // The play ended: a play from the start offers its record.
    outcome(status, message) {
      text = { status, message };
      if (!fromStart) return;
      const closing = document.getElementById('closing');
      if (closing && !box.parentNode) closing.appendChild(box);
      const platform = window.lecternPlatform;
      label.hidden = !!(platform && platform.learner);
      box.hidden = false;
    },
    // The record's text, once a play from the start has ended; else null.
    text() { return text && fromStart ? recordText() : null; },
  };
})();
