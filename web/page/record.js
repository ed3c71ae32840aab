// record.js: the play record a learner saves at the end of a play ("Save my record"), which
// lectern-kit verify replays. The player's module writes the record (the kit's own writer,
// score and timeline); this script only asks for a name and saves the file.
'use strict';
window.lectern.load((function () {
  const course = window.lecternCourse;
  let heard = [];
  let platform = null;    // {learner}: a learning platform, which names the learner
  let fromStart = false;  // a resumed play's keys before the resume are not in the module
  let verdict = null;     // what the play came to, from the module, once it ended
  let status = null;

  const box = document.createElement('p');
  box.id = 'record';
  box.hidden = true;
  const words = window.lecternWords;  // the page's words (words.js)
  const what = document.createElement('span');
  what.id = 'record-what';
  words.put(what, 'recordWhat');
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
  const asked = document.createElement('span');
  asked.id = 'record-name-asked';
  asked.setAttribute('role', 'alert');
  asked.hidden = true;
  words.put(asked, 'nameFirst');
  words.label(save, 'title', 'recordWhat');
  box.append(label, ' ', save, ' ', what, asked);

  function name() {
    return platform && platform.learner ? platform.learner : learner.value.trim();
  }
  const unfinished = () => status !== 0;
  // A file name of letters, digits and dashes: the learner, the course, and what it is.
  function fileName() {
    const part = (text) => String(text || '').normalize('NFKD').replace(/[\u0300-\u036f]/g, '')
      .replace(/[^A-Za-z0-9]+/g, '-').replace(/^-+|-+$/g, '').slice(0, 40);
    const pieces = [part(name()) || 'learner', part(course && course.title) || 'course'];
    return pieces.join('-') + (unfinished() ? '-unfinished-record.txt' : '-record.txt');
  }
  function recordText() {
    return verdict && fromStart ? verdict.record() : null;
  }
  function saved() {
    if (name() === '') {
      asked.hidden = false;
      learner.focus();
      return;
    }
    asked.hidden = true;
    const text = recordText();
    if (text === null) return;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    link.download = fileName();
    document.body.appendChild(link);
    link.click();
    link.remove();
  }

  window.lecternRecord = {
    start(resumed) {
      fromStart = !resumed;
      verdict = null;
      status = null;
      box.hidden = true;
      asked.hidden = true;
    },
    // The module asks for the learner's name while it writes the record.
    data() { return new TextEncoder().encode(name()); },
    // The play ended: a play from the start offers its record, an unfinished one too (a
    // fault of the course offers none: there is nothing of the learner's to prove).
    outcome(code, message, given) {
      status = code;
      verdict = given || null;
      if (!fromStart || !verdict || (code !== 0 && code !== 130)) return;
      const closing = document.getElementById('closing');
      if (closing && !box.parentNode) closing.appendChild(box);
      label.hidden = !!(platform && platform.learner);
      words.put(save, unfinished() ? 'saveUnfinished' : 'saveRecord');
      box.hidden = false;
    },
    // The record's text, once a play from the start has ended; else null.
    text() { return recordText(); },
    // The name the saved file is given.
    fileName() { return fileName(); },
  };

  // The record hears the play, and gives the module the learner's name, through the
  // page's channel.
  const record = window.lecternRecord;
  return {
    activate(page) {
      save.addEventListener('click', saved);
      heard = [
        page.on('platform', (found) => { platform = found; }),
        page.on('start', (start) => record.start(start.resumed)),
        page.on('data', (which, answer) => { if (which === 2) answer(record.data()); }),
        page.on('outcome', (status, message, verdict) => record.outcome(status, message, verdict)),
      ];
    },
    dispose() {
      for (const h of heard) h.dispose();
      save.removeEventListener('click', saved);
      box.remove();
    },
  };
})());
