"""Building blocks for writing the factory presets: choice lists, parameter helpers, XML output.

A preset is written as the parameters it sets; every parameter it leaves out loads at its
default. The helpers take musical arguments (a wave name, a cutoff in Hz, a division "1/8")
and return the parameter values, so each preset reads as a short description of its sound.
"""

import math
from xml.sax.saxutils import quoteattr

WAVES = ["saw", "square", "pulse", "sinepulse", "halfsine", "ressaw", "restriangle", "restrapezoid", "pwm", "respulse"]
SUB_OCTAVES = ["-2", "-1", "0", "+1", "+2"]
OCTAVES = ["-2", "-1", "0", "+1", "+2"]
NOISE_COLOURS = ["white", "pink", "brown"]
DRIVE_MODES = ["soft", "diode", "fold"]
FILTER_MODELS = ["ladder", "diode", "state", "phase"]
PHASE_MODES = ["free", "1st", "per"]
LFO_SHAPES = ["sine", "tri", "sqr", "s&h"]
MBD_MODES = ["follow", "soft", "diode", "fold"]
MODFX_MODES = ["chorus", "flanger", "phaser"]
KEY_ROOTS = ["c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b"]
SCALES = ["chromatic", "major", "minor", "harm minor", "dorian", "phrygian", "lydian", "mixolydian", "locrian",
          "pent major", "pent minor", "blues"]
PERFORM_MODES = ["off", "sequencer", "arp"]
HOLD_RELEASE = ["stop", "finish loop", "latch"]
DIVISIONS = ["1/4", "1/4t", "1/8", "1/8t", "1/16", "1/16t", "1/32"]
ARP_MODES = ["up", "down", "up-down", "random", "as played"]
MOD_MODES = ["up", "down", "bidir", "abs"]
MOD_CURVES = ["lin", "exp"]
LFO_SYNC_DIVISIONS = ["1/1", "1/2", "1/3", "1/4", "1/6", "1/8", "1/12", "1/16", "1/24", "1/32"]

MOD_SOURCES = ["off", "velocity", "key", "mod wheel", "aftertouch", "lfo 1", "dcw env osc 1", "dcw env osc 2",
               "filter env", "amp env", "note random", "smooth random", "beat phase", "macro 1", "macro 2",
               "macro 3", "macro 4"]
MOD_DESTINATIONS = ["off", "cutoff", "drive", "amp", "osc1 dcw", "osc2 dcw", "sub level", "pitch", "osc1 level",
                    "osc2 level", "osc2 detune", "osc2 detune hz", "osc2 phase", "sub dcw", "resonance",
                    "filter env", "drift", "lfo1 rate", "lfo1 depth", "output", "noise level", "osc1 pw", "osc2 pw",
                    "pd morph", "reese beat", "reese spread", "phase mix", "phase notch", "feedback", "mbd low",
                    "mbd mid", "mbd high", "modfx rate", "modfx depth", "eq notch hz", "osc1 dcw atk",
                    "osc1 dcw dec", "osc1 dcw sus", "osc1 dcw rel", "osc2 dcw atk", "osc2 dcw dec", "osc2 dcw sus",
                    "osc2 dcw rel", "amp atk", "amp dec", "amp sus", "amp rel", "filter atk", "filter dec",
                    "filter sus", "filter rel", "macro 1", "macro 2", "macro 3", "macro 4", "osc1 semi",
                    "osc1 fine", "osc2 semi", "osc2 fine"]

# The parameter each modulation destination is shown as on a macro's label.
DESTINATION_PARAMETERS = {
    "cutoff": "filterCutoff", "drive": "drive", "osc1 dcw": "osc1DcwDepth", "osc2 dcw": "osc2DcwDepth",
    "sub level": "subLevel", "osc1 level": "osc1Level", "osc2 level": "osc2Level", "osc2 detune": "osc2Detune",
    "osc2 detune hz": "osc2DetuneHz", "sub dcw": "subDcwDepth", "resonance": "filterReso",
    "filter env": "filterEnvAmount", "drift": "oscDrift", "lfo1 rate": "lfo1Rate", "lfo1 depth": "lfo1Depth",
    "output": "outputGain", "noise level": "noiseLevel", "osc1 pw": "osc1PulseWidth", "osc2 pw": "osc2PulseWidth",
    "pd morph": "pdMorphAmount", "reese beat": "reeseBeat", "reese spread": "reeseSpread", "phase mix": "phaseMix",
    "phase notch": "phaseNotch", "feedback": "feedbackAmount", "mbd low": "mbdLowAmount", "mbd mid": "mbdMidAmount",
    "mbd high": "mbdHighAmount", "modfx rate": "modFxRate", "modfx depth": "modFxDepth",
    "eq notch hz": "postEqNotchHz", "amp rel": "ampRelease", "amp atk": "ampAttack", "filter dec": "filterDecay",
    "osc1 dcw dec": "osc1DcwDecay", "osc2 semi": "osc2Semitone", "osc1 semi": "osc1Semitone",
}


def pick(choices, text):
    return choices.index(text)


def lfo_rate_for_division(division):
    """The synced LFO takes its division from the rate knob's position: ten steps over its travel."""
    row = LFO_SYNC_DIVISIONS.index(division)
    start, end = 0.05, 20.0
    skew = math.log(0.5) / math.log((math.sqrt(start * end) - start) / (end - start))
    proportion = row / 9.0
    return start + (end - start) * math.exp(math.log(proportion) / skew) if proportion > 0 else start


# ---- sound blocks ---------------------------------------------------------------------------------

def osc1(wave="saw", level=0.0, dcw=0.0, attack=0.005, decay=0.5, sustain=0.8, release=0.3, pw=0.5, semi=0, fine=0,
         sync=False):
    return {"osc1Wave": pick(WAVES, wave), "osc1Level": level, "osc1DcwDepth": dcw, "osc1DcwAttack": attack,
            "osc1DcwDecay": decay, "osc1DcwSustain": sustain, "osc1DcwRelease": release, "osc1PulseWidth": pw,
            "osc1Semitone": semi, "osc1Fine": fine, "syncOsc1": sync}


def osc2(wave="saw", level=0.0, dcw=0.0, attack=0.005, decay=0.5, sustain=0.8, release=0.3, pw=0.5, semi=0, fine=0,
         detune=0.0, detune_hz=None, phase=0.0, sync=False, relation="free"):
    p = {"osc2Wave": pick(WAVES, wave), "osc2Level": level, "osc2DcwDepth": dcw, "osc2DcwAttack": attack,
         "osc2DcwDecay": decay, "osc2DcwSustain": sustain, "osc2DcwRelease": release, "osc2PulseWidth": pw,
         "osc2Semitone": semi, "osc2Fine": fine, "osc2PhaseOffset": phase, "syncOsc2": sync,
         "oscRelation": pick(["free", "edit", "follow"], relation)}
    if detune_hz is not None:
        p.update({"detuneMode": 1, "osc2DetuneHz": detune_hz, "osc2Detune": 0.0})
    else:
        p.update({"detuneMode": 0, "osc2Detune": detune})
    return p


def sub(level=-6.0, octave="-1", mode="sine", wave="saw", dcw=0.0, semi=0, drive_send=1.0, routing="drive blend"):
    return {"subLevel": level, "subOctave": pick(SUB_OCTAVES, octave), "subMode": pick(["sine", "pd"], mode),
            "subWave": pick(WAVES, wave), "subDcwDepth": dcw, "subSemitone": semi, "subDriveSend": drive_send,
            "subRouting": pick(["drive blend", "clean post"], routing)}


def noise(level=-30.0, colour="white", routing=0.0):
    return {"noiseLevel": level, "noiseColour": pick(NOISE_COLOURS, colour), "noiseRouting": routing}


def filt(cutoff=20000.0, reso=0.0, model="ladder", env=0.0, vel=0.0, attack=0.005, decay=0.5, sustain=0.6,
         release=0.3, on=True, phase_mix=0.5, phase_stereo=0.0, phase_notch=1.0):
    return {"filterEnabled": on, "filterCutoff": cutoff, "filterReso": reso, "filterModel": pick(FILTER_MODELS, model),
            "filterEnvAmount": env, "velToFilterEnv": vel, "filterAttack": attack, "filterDecay": decay,
            "filterSustain": sustain, "filterRelease": release, "phaseMix": phase_mix, "phaseStereo": phase_stereo,
            "phaseNotch": phase_notch}


def amp(attack=0.005, decay=0.1, sustain=1.0, release=0.2):
    return {"ampAttack": attack, "ampDecay": decay, "ampSustain": sustain, "ampRelease": release}


def drv(db=0.0, mode="soft", makeup=0.0, mix=1.0, position="pre filter", auto=False, vel=0.0):
    return {"drive": db, "driveMode": pick(DRIVE_MODES, mode), "driveGain": makeup, "driveMix": mix,
            "drivePosition": pick(["pre filter", "post filter"], position), "driveAutoMakeup": auto,
            "velToDrive": vel}


def feedback(amount=0.0, tone=2500.0, position="pre drive"):
    return {"feedbackAmount": amount, "feedbackTone": tone,
            "feedbackPosition": pick(["pre drive", "post filter"], position)}


def mbd(low=0.0, mid=0.0, high=0.0, mix=1.0, low_cross=200.0, high_cross=2200.0, low_mode="follow",
        mid_mode="follow", high_mode="follow"):
    return {"mbdEnable": True, "mbdMix": mix, "mbdLowAmount": low, "mbdMidAmount": mid, "mbdHighAmount": high,
            "mbdLowCross": low_cross, "mbdHighCross": high_cross, "mbdLowMode": pick(MBD_MODES, low_mode),
            "mbdMidMode": pick(MBD_MODES, mid_mode), "mbdHighMode": pick(MBD_MODES, high_mode)}


def voice(glide=0.0, legato=False, octave="0", width=0.0, beat=0.0, spread=0.0, lock=False, morph=0.0, drift=0.0,
          phase="per", mode="mix", mono_low=True, mono_low_freq=120.0):
    return {"glideTime": glide, "legato": legato, "octave": pick(OCTAVES, octave), "stereoWidth": width,
            "reeseBeat": beat, "reeseSpread": spread, "reeseLock": lock, "pdMorphAmount": morph, "oscDrift": drift,
            "phaseMode": pick(PHASE_MODES, phase), "mode": pick(["mix", "ring"], mode), "monoLowEnabled": mono_low,
            "monoLowFreq": mono_low_freq}


def trim(db):
    """The preset's output level: set by ear and meter so every preset sits at about the same loudness."""
    return {"outputGain": db}


def lfo(rate=1.0, depth=0.5, shape="sine", division=None, retrig=False, phase=0.0):
    return {"lfo1Rate": lfo_rate_for_division(division) if division else rate, "lfo1Depth": depth,
            "lfo1Shape": pick(LFO_SHAPES, shape), "lfo1Sync": 1 if division else 0, "lfo1Retrig": 1 if retrig else 0,
            "lfo1Phase": phase}


def modfx(mode="chorus", rate=0.6, depth=0.5, fb=0.0, mix=0.5):
    return {"modFxEnable": True, "modFxMode": pick(MODFX_MODES, mode), "modFxRate": rate, "modFxDepth": depth,
            "modFxFeedback": fb, "modFxMix": mix}


def eq(tilt=0.0, notch_hz=800.0, notch_depth=0.0):
    return {"postEqEnable": True, "postEqTilt": tilt, "postEqNotchHz": notch_hz, "postEqNotchDepth": notch_depth}


def delay(ms=250.0, fb=0.35, mix=0.2, tone=6000.0, pingpong=False):
    return {"delayEnable": True, "delayTimeMs": ms, "delayFeedback": fb, "delayMix": mix, "delayTone": tone,
            "delayPingPong": 1 if pingpong else 0}


def reverb(mix=0.2, decay=0.6, damping=0.4, predelay=10.0, bandwidth=0.7):
    return {"reverbEnable": True, "reverbMix": mix, "reverbDecay": decay, "reverbDamping": damping,
            "reverbPredelayMs": predelay, "reverbBandwidth": bandwidth}


def crush(bits=12.0, rate=22050.0, mix=0.5, jitter=0.0, dither=False):
    return {"crushEnable": True, "crushBits": bits, "crushRateHz": rate, "crushMix": mix, "crushJitter": jitter,
            "crushDither": 1 if dither else 0}


def limiter(ceiling=-0.3, release=80.0):
    return {"limiterEnable": True, "limiterCeilingDb": ceiling, "limiterReleaseMs": release}


def route(slot, source, targets, mode="up", curve="lin"):
    """One matrix slot: a source and up to eight (destination, depth) targets."""
    p = {f"mod{slot}Source": pick(MOD_SOURCES, source), f"matrix{slot}Mode": pick(MOD_MODES, mode),
         f"matrix{slot}Curve": pick(MOD_CURVES, curve)}
    for j, (dest, depth) in enumerate(targets, start=1):
        p[f"mod{slot}Target{j}Dest"] = pick(MOD_DESTINATIONS, dest)
        p[f"mod{slot}Target{j}Depth"] = depth
    return p


def perform(mode="off", key="c", scale="chromatic", root=60, division="1/16", arp_mode="up", arp_rate="1/16",
            octaves=1, gate=0.5, swing=0.0, hold_release="stop", retrigger=False, bpm=120.0):
    return {"performMode": pick(PERFORM_MODES, mode), "keyRoot": pick(KEY_ROOTS, key), "keyScale": pick(SCALES, scale),
            "patternRoot": root, "patternSyncDiv": pick(DIVISIONS, division), "arpMode": pick(ARP_MODES, arp_mode),
            "arpRate": pick(DIVISIONS, arp_rate), "arpOctaves": octaves, "arpGate": gate, "arpSwing": swing,
            "holdReleaseMode": pick(HOLD_RELEASE, hold_release), "seqRetrigger": retrigger, "lfoSyncBpm": bpm}


def merge(*blocks):
    out = {}
    for block in blocks:
        out.update(block)
    return out


# ---- presets -------------------------------------------------------------------------------------

class Macro:
    """A macro: the name shown on its knob and the (destination, depth) routes it moves."""

    def __init__(self, name, *targets):
        self.name = name
        self.targets = list(targets)


class Preset:
    def __init__(self, xml, name, tags, description, params, macros=None, pattern=None, flagship=False):
        self.xml = xml
        self.name = name
        self.tags = tags
        self.description = description
        self.params = params
        self.macros = macros
        self.pattern = pattern  # (stepCount, [(index, note, tie, accent, velocity), ...])
        self.flagship = flagship


DEFAULT_MACRO_TARGETS = 4  # the layout gives every macro four routes by default


def macro_parameters(macros):
    p = {}
    for k, macro in enumerate(macros, start=1):
        if len(macro.targets) > 8:
            raise ValueError(f"macro {macro.name} has more than eight targets")
        for j in range(1, max(DEFAULT_MACRO_TARGETS, len(macro.targets)) + 1):
            dest, depth = macro.targets[j - 1] if j <= len(macro.targets) else ("off", 0.0)
            p[f"macro{k}Target{j}Dest"] = pick(MOD_DESTINATIONS, dest)
            p[f"macro{k}Target{j}Depth"] = depth
    return p


def format_value(value):
    if isinstance(value, bool):
        return "1" if value else "0"
    if isinstance(value, int):
        return str(value)
    text = f"{value:.6g}"
    return text


def preset_xml(preset, default_macros):
    macros = preset.macros if preset.macros is not None else default_macros
    params = merge(preset.params, macro_parameters(macros))
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             f'<PARAMS veskandStateVersion="2" displayName={quoteattr(preset.name)}>']
    for pid in params:
        lines.append(f'  <PARAM id="{pid}" value="{format_value(params[pid])}"/>')
    lines.append("  <MACROS>")
    for i, macro in enumerate(macros):
        dest, depth = macro.targets[0] if macro.targets else ("off", 0.0)
        dest_id = DESTINATION_PARAMETERS.get(dest, "")
        lines.append(f'    <MACRO index="{i}" name={quoteattr(macro.name)} dest="{dest_id}" depth="{format_value(float(depth))}"/>')
    lines.append("  </MACROS>")
    step_count, steps = preset.pattern if preset.pattern else (16, [])
    if steps:
        lines.append(f'  <PATTERN stepCount="{step_count}">')
        for index, note, tie, accent, vel in steps:
            lines.append(f'    <STEP index="{index}" note="{note}" tie="{1 if tie else 0}" accent="{1 if accent else 0}" '
                         f'vel="{format_value(float(vel))}"/>')
        lines.append("  </PATTERN>")
    else:
        lines.append(f'  <PATTERN stepCount="{step_count}"/>')
    lines.append("</PARAMS>")
    return "\n".join(lines) + "\n"


def pattern(root, text, division_steps=16, velocity=0.72, accent_velocity=0.9):
    """A pattern written as space-separated steps: a semitone offset from root ("0", "+7", "-12"),
    "." for a rest, "_" to tie the previous note over this step; a trailing "!" accents the step."""
    steps = []
    last_note = None
    tokens = text.split()
    for index, token in enumerate(tokens):
        if token == ".":
            last_note = None
            continue
        accent = token.endswith("!")
        token = token.rstrip("!")
        if token == "_":
            if last_note is None:
                raise ValueError("a tie needs a note before it")
            steps.append((index, last_note, True, accent, accent_velocity if accent else velocity))
            continue
        note = root + int(token)
        last_note = note
        steps.append((index, note, False, accent, accent_velocity if accent else velocity))
    return (len(tokens), steps)
