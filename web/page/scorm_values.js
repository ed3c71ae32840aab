// scorm_values.js: the values a course's page writes to a learning platform and reads back,
// in the form each SCORM version takes: the kept place (suspend_data), time spans, answers
// and question names. scorm.js uses them; they hold no state.
'use strict';
// The forms for version 1.2 (`v12`) or 2004, for the course of `fingerprint`; `codec`
// gives base64 (the page's encode and decode).
window.lecternScormValues = function (v12, fingerprint, codec) {
  // "lectern2 ..." since the author's marks count the score ("lectern1" counted every
  // question and any listed answer: its counts are taken as they were given).
  const format = 'lectern2';
  const formats = ['lectern1', 'lectern2'];
  // Counts beyond these come from no play of a course the page holds.
  const maxQuestions = 100000;
  const maxSeconds = 10 * 365 * 24 * 3600;

  async function through(stream, bytes) {
    const out = new Response(new Blob([bytes]).stream().pipeThrough(stream));
    return new Uint8Array(await out.arrayBuffer());
  }
  // The CRC-32 of the value's text: a check against damage in transit, not a seal. The
  // page checks a kept place before the player's module has loaded, so it has its own.
  function crc32(text) {
    let c = 0xFFFFFFFF;
    for (let i = 0; i < text.length; i++) {
      c ^= text.charCodeAt(i);
      for (let k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    }
    return ((c ^ 0xFFFFFFFF) >>> 0).toString(16).padStart(8, '0');
  }
  const two = (n) => String(n).padStart(2, '0');
  const clock = (s) => String(Math.floor(s / 3600)).padStart(4, '0') + ':' +
    two(Math.floor(s / 60) % 60) + ':' + two(s % 60);

  return {
    // A play that ended leaves this behind, not an empty value: a platform may keep the
    // last non-empty one otherwise, and offer to resume a play that is over.
    endedMark: format + ' ' + fingerprint + ' ended',
    // "lectern2 FINGERPRINT ASKED RIGHT SECONDS DATA CHECKSUM", the data the bookmark in
    // raw deflate and base64, the checksum a CRC-32 of all before it.
    async pack(bytes, snapshot) {
      const data = codec.encode(await through(new CompressionStream('deflate-raw'), bytes));
      const body = [format, fingerprint, snapshot.asked, snapshot.right, snapshot.played,
                    data].join(' ');
      return body + ' ' + crc32(body);
    },
    // A saved place, or null when it is not whole, not of this course, or holds counts no
    // play can reach (then it is refused whole).
    async unpack(text) {
      const parts = text.split(' ');
      if (parts.length !== 7 || !formats.includes(parts[0]) || parts[1] !== fingerprint) {
        return null;
      }
      if (crc32(parts.slice(0, 6).join(' ')) !== parts[6]) return null;
      const [asked, right, played] =
        parts.slice(2, 5).map((n) => (/^\d{1,12}$/.test(n) ? Number(n) : -1));
      if (asked < 0 || right < 0 || played < 0 || right > asked || asked > maxQuestions ||
          played > maxSeconds) {
        return null;
      }
      const bytes = await through(new DecompressionStream('deflate-raw'), codec.decode(parts[5]));
      return { asked, right, played, bytes, version: parts[0] };
    },
    // A session's time in whole seconds.
    duration(total) {
      const s = Math.max(0, total);
      if (!v12) return 'PT' + Math.floor(s / 3600) + 'H' + Math.floor(s / 60) % 60 + 'M' + s % 60 + 'S';
      return clock(s);
    },
    // A latency in milliseconds.
    span(ms) {
      const centis = Math.max(0, Math.round(ms / 10));
      if (!v12) return 'PT' + (centis / 100).toFixed(2) + 'S';
      return clock(Math.floor(centis / 100)) + '.' + two(centis % 100);
    },
    // The answer as the platform's field takes it: 1.2's student_response at most 255
    // characters (CMIFeedback), 2004's learner_response Unicode text, at most 250 here.
    response(text) {
      const chars = Array.from(String(text).replace(/[\u0000-\u001f\u007f]/g, ' '));
      return chars.slice(0, v12 ? 255 : 250).join('');
    },
    // The question's name as an identifier: 1.2's CMIIdentifier has no blanks (letters,
    // digits, "-" and "_" here), 2004's is a URI.
    questionId(result) {
      const name = String(result.lesson).replace(/[^A-Za-z0-9]/g, '_') + '-' + result.line;
      return v12 ? name : 'urn:lectern:' + fingerprint + ':' + name;
    },
  };
};
