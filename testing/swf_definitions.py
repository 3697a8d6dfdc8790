"""What python3-yaswfp tells of a movie's definition tags, shared by the judges that
check which characters a movie defines and places."""

# The definition tags by name; those yaswfp does not decode carry their id in the
# first two bytes of the body, like every definition.
DEFINITIONS = {
    "DefineShape", "DefineShape2", "DefineShape3", "DefineShape4", "DefineMorphShape",
    "DefineMorphShape2", "DefineBits", "DefineBitsJPEG2", "DefineBitsJPEG3",
    "DefineBitsLossless", "DefineBitsLossless2", "DefineButton", "DefineButton2",
    "DefineSprite", "DefineSound", "DefineFont", "DefineFont2", "DefineFont3",
    "DefineText", "DefineText2", "DefineEditText", "DefineVideoStream",
}
ID_FIELDS = ("CharacterID", "CharacterId", "ShapeId", "ButtonId", "FontID", "FontId", "SpriteID")


def defined_id(tag):
    """The id a definition tag defines; None when its body is too short to hold one."""
    for field in ID_FIELDS:
        if hasattr(tag, field):
            return getattr(tag, field)
    payload = getattr(tag, "raw_payload", b"")
    return payload[0] | payload[1] << 8 if len(payload) >= 2 else None
